#include "database/remote/soap/ReplyStart.h"

#include "stdsoap2.h"

namespace Vaultra {
namespace Soap {

ReplyStart::Piece ReplyStart::Take(const struct soap& context, const char* text, std::size_t length)
{
    switch (phase_) {
    case Phase::Body:
        return {Piece::Kind::Body, 0};
    case Phase::Refused:
        return {Piece::Kind::Refuse, 0};
    case Phase::Header:
    case Phase::Unparsed:
        return {Piece::Kind::Skip, 0};
    case Phase::Compressed:
        if (context.zlib_in == SOAP_ZLIB_NONE)
            return {Piece::Kind::Skip, 0};
        // Inflated: looked at as a reply of its own, but never as HTTP.
        phase_ = Phase::Blanks;
        headerPossible_ = false;
        break;
    default:
        break;
    }
    return Decide(context, text, length);
}

// As the runtime looks at the first bytes of a reply (soap_begin_recv).
ReplyStart::Piece ReplyStart::Decide(const struct soap& context, const char* text, std::size_t length)
{
    for (std::size_t i = 0; i < length; ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        switch (phase_) {
        case Phase::First:
            if (c == 0x1F) {
                phase_ = Phase::Compressed;
                return {Piece::Kind::Skip, 0};
            }
            phase_ = Phase::Blanks;
            [[fallthrough]];
        case Phase::Blanks:
            if (c <= ' ')
                break;
            if (c == '-') {
                phase_ = Phase::Dash;
            } else if (c == 0xEF) {
                phase_ = Phase::Mark;
                mark_ = 1;
            } else {
                return AtCharacter(context, c, i);
            }
            break;
        case Phase::Dash:
            if (c == '-') {
                phase_ = Phase::Refused;
                return {Piece::Kind::Refuse, 0};
            }
            // The '-' before is text, of no account to the scan.
            phase_ = Phase::Body;
            return {Piece::Kind::Body, i};
        case Phase::Mark:
            if (mark_ == 1 && c == 0xBB) {
                mark_ = 2;
            } else if (mark_ == 2 && c == 0xBF) {
                phase_ = Phase::AfterMark;
            } else {
                // The runtime takes 0xEF 0xBB and the next byte for one
                // character, which is no tag; 0xEF alone is text.
                phase_ = Phase::Body;
                return {Piece::Kind::Body, mark_ == 2 ? i + 1 : i};
            }
            break;
        case Phase::AfterMark:
            if (c > ' ')
                return AtCharacter(context, c, i);
            break;
        default:
            break;
        }
    }
    return {Piece::Kind::Skip, 0};
}

// The first character decides: a letter begins an HTTP header, anything else
// the XML.
ReplyStart::Piece ReplyStart::AtCharacter(const struct soap& context, unsigned char c, std::size_t at)
{
    const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    if (letter && headerPossible_ && !(context.mode & SOAP_ENC_PLAIN)) {
        phase_ = Phase::Header;
        return {Piece::Kind::Skip, 0};
    }
    phase_ = Phase::Body;
    return {Piece::Kind::Body, at};
}

void ReplyStart::HeaderBegins()
{
    phase_ = Phase::Header;
}

void ReplyStart::HeaderRead(bool parsed, bool attachments)
{
    phase_ = !parsed ? Phase::Unparsed : attachments ? Phase::Refused : Phase::Body;
}

}  // namespace Soap
}  // namespace Vaultra
