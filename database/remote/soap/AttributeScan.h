#pragma once
// Counts the attributes of each start tag in the body of a reply as it
// arrives, ahead of the runtime's parser, which takes time that grows with the
// square of one element's attributes. The text is read as the runtime reads
// it (ReplyReading.h); the text may arrive in pieces of any size.
//
// How the runtime reads a stretch of the body depends on what it expects
// there, which the text alone does not tell: an element it does not know is
// passed over with its tags read as text, a string's text goes through a
// UTF-8 decoder that may swallow the bytes after a lead byte, and the content
// of an element the description leaves open is read as literal XML
// (LiteralReading.h). The first two give the start-tag parser a tag again
// only after an end tag ("<" and "/"); literal XML also at a start tag. So
// the scan follows each way of reading that stays possible: at every "</"
// that the readings so far do not take for an end tag, one more reading
// starts there as after an end tag; from every start tag on, a literal
// reading looks for the start tags it would give the parser, and one more
// reading starts at each. An element is refused when any reading finds it
// crowded: so also a crowded tag after a "</" inside a comment, CDATA or a
// value, which a reply of the service never holds.

#include <cstddef>
#include <vector>

#include "database/remote/soap/LiteralReading.h"
#include "database/remote/soap/ReplyReading.h"

namespace Vaultra {
namespace Soap {

// More than the service's messages ever put on one element: the envelope's
// namespace declarations, or a type, nil, id or href.
constexpr std::size_t kMaxAttributesPerElement = 32;
// More ways of reading one reply at once than any reply but a hostile one
// gives.
constexpr std::size_t kMaxReplyReadings = 16;

class AttributeScan {
public:
    // `valuesAsUtf8`: the runtime decodes UTF-8 in attribute values itself
    // (a context without SOAP_C_UTFSTRING).
    explicit AttributeScan(std::size_t limit = kMaxAttributesPerElement, bool valuesAsUtf8 = false);
    // False once an element has more attributes than the limit.
    bool Feed(const char* text, std::size_t length);

private:
    bool OneWay() const;
    std::size_t Skip(const unsigned char* bytes, std::size_t at, std::size_t length) const;
    bool Take(unsigned char c);
    void TakeLiterally(unsigned char c);
    void FollowEndTags(unsigned char c);
    void BeginLiteral(ReplyReading::Outcome tagEnd);
    void Add(const ReplyReading& reading);

    std::size_t limit_;
    bool valuesAsUtf8_;
    std::vector<ReplyReading> readings_;
    std::vector<LiteralReading> literals_;
    // Where a reading forks, reused byte after byte.
    ReplyReading fork_;
    LiteralReading literalFork_;
    // After '<' and blanks, as far as the bytes alone tell.
    bool afterOpen_ = false;
};

}  // namespace Soap
}  // namespace Vaultra
