#pragma once
// Where the body of a reply begins, as the runtime finds it: the runtime
// hands its receive hook every piece it reads, the HTTP header with the start
// of the body in its pieces, the compressed bytes of a reply that begins with
// gzip's magic byte, and then what follows the header again on its own. The
// header ends where the runtime's own header parser stops, so that is asked,
// whatever the pieces were; the first bytes of a reply tell, as they tell the
// runtime, whether a header comes at all.

#include <cstddef>

struct soap;

namespace Vaultra {
namespace Soap {

class ReplyStart {
public:
    struct Piece {
        enum class Kind {
            Skip,    // not part of the body as the runtime reads it
            Body,    // the body, from `offset` on
            Refuse,  // attachments (MIME or DIME): no message of the service has any
        } kind;
        std::size_t offset;
    };

    // Sorts a piece of the reply handed to the receive hook.
    Piece Take(const struct soap& context, const char* text, std::size_t length);
    // The runtime's header parser begins, and has ended: `parsed` false when
    // the runtime reads no XML after it (an HTTP error, the body kept raw).
    void HeaderBegins();
    void HeaderRead(bool parsed, bool attachments);

private:
    enum class Phase {
        First,       // the reply's very first byte
        Blanks,      // blanks before the first character
        Dash,        // a '-' that may begin a MIME boundary
        Mark,        // 0xEF, or 0xEF 0xBB: a byte order mark may follow
        AfterMark,   // blanks after a byte order mark
        Compressed,  // gzip without an HTTP header: the runtime inflates
        Header,      // read by the runtime's header parser
        Body,
        Unparsed,
        Refused,
    };

    Piece Decide(const struct soap& context, const char* text, std::size_t length);
    Piece AtCharacter(const struct soap& context, unsigned char c, std::size_t at);

    Phase phase_ = Phase::First;
    // Whether a letter begins an HTTP header: not once the runtime inflates.
    bool headerPossible_ = true;
    unsigned char mark_ = 0;  // the byte order mark's bytes so far
};

}  // namespace Soap
}  // namespace Vaultra
