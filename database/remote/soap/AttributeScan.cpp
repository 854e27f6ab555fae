#include "database/remote/soap/AttributeScan.h"

#include <cstring>

namespace Vaultra {
namespace Soap {

namespace {

// The runtime takes every byte up to the space as a blank between names,
// control characters too.
bool IsBlank(char c)
{
    return static_cast<unsigned char>(c) <= ' ';
}

// A value without quotes ends at fewer of them, and at "/" and ">"; the tag
// goes on after any of these.
bool EndsUnquoted(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '/' || c == '>';
}

// Steps through `closing` as its characters come in a row; true when the whole
// of it has been seen.
bool Closes(char c, const char* closing, std::size_t& seen)
{
    const std::size_t length = std::strlen(closing);
    if (c == closing[seen]) {
        ++seen;
    } else {
        // Only a run of the first character can restart inside the sequence
        // ("--->", "]]]>").
        seen = c == closing[0] ? (seen > 0 && closing[0] == closing[1] ? seen : 1) : 0;
    }
    if (seen == length) {
        seen = 0;
        return true;
    }
    return false;
}

}  // namespace

bool AttributeScan::Feed(const char* text, std::size_t length)
{
    for (std::size_t i = 0; i < length; ++i) {
        const char c = text[i];
        switch (state_) {
        case State::Text:
            if (c == '<')
                state_ = State::Open;
            break;
        case State::Open:
            if (IsBlank(c)) {
                // "<" and blanks still open a tag.
            } else if (c == '/') {
                state_ = State::EndTag;
            } else if (c == '?') {
                state_ = State::Instruction;
                closing_ = 0;
            } else if (c == '!') {
                state_ = State::Markup;
                opened_ = 0;
            } else {
                state_ = State::Name;
                attributes_ = 0;
            }
            break;
        case State::Name:
        case State::AttributeName:
            if (c == '>')
                state_ = State::Text;
            else if (IsBlank(c) || c == '/')
                state_ = State::Between;
            else if (c == '=' && state_ == State::AttributeName)
                state_ = State::Equals;
            break;
        case State::Unquoted:
            if (EndsUnquoted(c))
                state_ = State::Between;
            break;
        case State::Between:
            if (c == '>') {
                state_ = State::Text;
            } else if (c == '=') {
                state_ = State::Equals;
            } else if (!IsBlank(c) && c != '/') {
                if (++attributes_ > limit_)
                    return false;
                state_ = State::AttributeName;
            }
            break;
        case State::Equals:
            if (c == '"' || c == '\'') {
                quote_ = c;
                state_ = State::Quoted;
            } else if (c == '>') {
                // An empty value without quotes, to the runtime.
                state_ = State::Between;
            } else if (!IsBlank(c)) {
                state_ = State::Unquoted;
            }
            break;
        case State::Quoted:
            if (c == quote_)
                state_ = State::Between;
            break;
        case State::Markup:
            if (opened_ < sizeof opening_)
                opening_[opened_++] = c;
            if (opened_ == 2 && std::memcmp(opening_, "--", 2) == 0) {
                state_ = State::Comment;
                closing_ = 0;
            } else if (opened_ == 7 && std::memcmp(opening_, "[CDATA[", 7) == 0) {
                state_ = State::Cdata;
                closing_ = 0;
            } else if (c == '>') {
                state_ = State::Text;
            }
            break;
        case State::Comment:
            if (Closes(c, "-->", closing_))
                state_ = State::Text;
            break;
        case State::Cdata:
            if (Closes(c, "]]>", closing_))
                state_ = State::Text;
            break;
        case State::Instruction:
            if (Closes(c, "?>", closing_))
                state_ = State::Text;
            break;
        case State::EndTag:
            if (c == '>')
                state_ = State::Text;
            break;
        }
    }
    return true;
}

}  // namespace Soap
}  // namespace Vaultra
