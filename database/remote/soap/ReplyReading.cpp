#include "database/remote/soap/ReplyReading.h"

#include <algorithm>
#include <limits>

#include "database/remote/soap/Utf8Lead.h"

namespace Vaultra {
namespace Soap {

namespace {

// The runtime takes every byte up to the space for a blank, control
// characters too.
bool IsBlank(unsigned char c)
{
    return c <= ' ';
}

// A value without quotes ends at fewer of them, and at '/' and '>'.
bool EndsUnquoted(unsigned char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

}  // namespace

ReplyReading ReplyReading::AfterOpen(bool valuesAsUtf8)
{
    ReplyReading reading(valuesAsUtf8);
    reading.lexer_ = Lexer::Open;
    return reading;
}

bool ReplyReading::SameAs(const ReplyReading& other) const
{
    if (reader_ != other.reader_ || lexer_ != other.lexer_ || held_ != other.held_ || cdata_ != other.cdata_)
        return false;
    if (cdata_ && brackets_ != other.brackets_)
        return false;
    if (reader_ == Reader::Quoted && quote_ != other.quote_)
        return false;
    if ((reader_ == Reader::Continuation || reader_ == Reader::Swallowed) &&
        (afterLead_ != other.afterLead_ || count_ != other.count_ || character_ != other.character_))
        return false;
    if (lexer_ == Lexer::Entity && count_ != other.count_)
        return false;
    return lexer_ != Lexer::Nested || depth_ == other.depth_;
}

void ReplyReading::KeepMostAttributes(const ReplyReading& other)
{
    attributes_ = std::max(attributes_, other.attributes_);
}

ReplyReading::Outcome ReplyReading::Take(unsigned char c, std::size_t limit, ReplyReading& other)
{
    switch (reader_) {
    case Reader::Text:
    case Reader::Equals:
    case Reader::Quoted:
    case Reader::Unquoted:
        return Lex(c, limit, other);
    default:
        return Raw(c, limit, other);
    }
}

// The start-tag parser reads these bytes itself, past the lexer.
ReplyReading::Outcome ReplyReading::Raw(unsigned char c, std::size_t limit, ReplyReading& other)
{
    switch (reader_) {
    case Reader::ElementName:
        if (c == '>') {
            reader_ = Reader::Text;
            return Outcome::TagEnded;
        }
        if (c == '/')
            reader_ = Reader::EmptyEnd;
        else if (IsBlank(c))
            reader_ = Reader::Between;
        break;
    case Reader::Between:
    case Reader::AttributeName:
        if (c == '>') {
            reader_ = Reader::Text;
            const bool slash = held_ == Held::Slash;
            held_ = Held::Nothing;
            return slash ? Outcome::TagEndedHoldingSlash : Outcome::TagEnded;
        }
        if (c == '/') {
            reader_ = Reader::EmptyEnd;
        } else if (c == '=') {
            BeginValue();
        } else if (IsBlank(c)) {
            reader_ = Reader::Between;
        } else if (reader_ == Reader::Between) {
            if (++attributes_ > limit)
                return Outcome::Crowded;
            reader_ = Reader::AttributeName;
        }
        break;
    case Reader::EmptyEnd:
        // The byte after "/" and blanks is taken for the '>', whatever it is.
        if (!IsBlank(c)) {
            reader_ = Reader::Text;
            held_ = Held::Nothing;
            return Outcome::EmptyTagEnded;
        }
        break;
    case Reader::Continuation:
        if (!IsUtf8Continuation(c)) {
            // No UTF-8 after all: the decoder puts the byte back, and the
            // lead byte is a character of the value.
            reader_ = afterLead_ == Reader::Equals ? Reader::Unquoted : afterLead_;
            return Lex(c, limit, other);
        }
        character_ = Utf8AddByte(character_, c);
        if (count_ == 0)
            EndCharacter();
        else
            reader_ = Reader::Swallowed;
        break;
    case Reader::Swallowed:
        character_ = Utf8AddByte(character_, c);
        if (--count_ == 0)
            EndCharacter();
        break;
    default:
        break;
    }
    return Outcome::Read;
}

// The lexer (soap_get): what it passes over, and the tokens it gives.
ReplyReading::Outcome ReplyReading::Lex(unsigned char c, std::size_t limit, ReplyReading& other)
{
    switch (lexer_) {
    case Lexer::Plain:
        if (cdata_) {
            // Bytes as they are, up to the first "]]>".
            if (c == ']' && brackets_ < 2) {
                ++brackets_;
                return Outcome::Read;
            }
            if (c == '>' && brackets_ == 2) {
                cdata_ = false;
                brackets_ = 0;
                return Outcome::Read;
            }
            if (c == ']')
                return Give(Token::Byte, ']', other);
            for (; brackets_ > 0; --brackets_)
                Give(Token::Byte, ']', other);
            return Give(Token::Byte, c, other);
        }
        switch (c) {
        case '<':
            lexer_ = Lexer::Open;
            return Outcome::Read;
        case '>':
            return Give(Token::Close, c, other);
        case '"':
        case '\'':
            return Give(Token::Quote, c, other);
        case '&':
            lexer_ = Lexer::Entity;
            count_ = 0;
            return Outcome::Read;
        default:
            return Give(Token::Byte, c, other);
        }
    case Lexer::Open:
        if (IsBlank(c))
            return Outcome::Read;
        if (c == '!') {
            lexer_ = Lexer::Bang;
        } else if (c == '?') {
            lexer_ = Lexer::Instruction;
        } else if (c == '%') {
            BeginNested();
        } else if (c == '/') {
            lexer_ = Lexer::Plain;
            return Give(Token::EndTag, c, other);
        } else {
            // A start tag; its first byte is read again, by the start-tag
            // parser, or as part of a value.
            lexer_ = Lexer::Plain;
            Give(Token::StartTag, c, other);
            return Take(c, limit, other);
        }
        return Outcome::Read;
    case Lexer::Bang:
        if (c == '[') {
            lexer_ = Lexer::CdataOpen;
        } else if (c == '-') {
            lexer_ = Lexer::BangDash;
        } else {
            BeginNested();
            Nest(c);
        }
        return Outcome::Read;
    case Lexer::BangDash:
        if (c == '-') {
            lexer_ = Lexer::Comment;
        } else {
            BeginNested();
            Nest(c);
        }
        return Outcome::Read;
    case Lexer::Comment:
        if (c == '-')
            lexer_ = Lexer::CommentDash;
        return Outcome::Read;
    case Lexer::CommentDash:
        // After "--" the comment ends as other markup does, at the '>' that
        // balances; the byte after a single '-' is passed over unlooked at.
        if (c == '-')
            BeginNested();
        else
            lexer_ = Lexer::Comment;
        return Outcome::Read;
    case Lexer::Nested:
        Nest(c);
        return Outcome::Read;
    case Lexer::Instruction:
        // An instruction ends at its first '?', and then at the '>' that
        // balances, counting from the byte after the '?'.
        if (c == '?')
            lexer_ = Lexer::InstructionEnd;
        return Outcome::Read;
    case Lexer::InstructionEnd:
        BeginNested();
        Nest(c);
        return Outcome::Read;
    case Lexer::CdataOpen:
        // "<![" opens CDATA at the next '[', whatever comes between.
        if (c == '[') {
            lexer_ = Lexer::Plain;
            cdata_ = true;
            brackets_ = 0;
        }
        return Outcome::Read;
    case Lexer::Entity:
        if (c == ';' || ++count_ == 7) {
            lexer_ = Lexer::Plain;
            return Give(Token::Entity, c, other);
        }
        return Outcome::Read;
    }
    return Outcome::Read;
}

// Markup that ends at the '>' balancing its '<'.
void ReplyReading::BeginNested()
{
    lexer_ = Lexer::Nested;
    depth_ = 1;
}

void ReplyReading::Nest(unsigned char c)
{
    if (c == '<') {
        if (depth_ < std::numeric_limits<std::uint32_t>::max())
            ++depth_;
    } else if (c == '>' && --depth_ == 0) {
        lexer_ = Lexer::Plain;
    }
}

// What the reader does with a token of the lexer.
ReplyReading::Outcome ReplyReading::Give(Token token, unsigned char c, ReplyReading& other)
{
    const bool byte = token == Token::Byte;
    // Ends a value without quotes, and is held back: '/', or an end tag's
    // "</", which gives a '<' and then the '/'; or a '>'.
    const Held terminator = (byte && c == '/') || token == Token::EndTag ? Held::Slash
                            : token == Token::Close                      ? Held::Close
                                                                         : Held::Nothing;
    switch (reader_) {
    case Reader::Text:
        if (token == Token::StartTag) {
            reader_ = Reader::ElementName;
            attributes_ = 0;
            held_ = Held::Nothing;
        }
        break;
    case Reader::Equals:
        // The first byte after "=" and blanks goes through the UTF-8
        // decoder in any case.
        if (byte && IsBlank(c))
            break;
        if (token == Token::Quote) {
            quote_ = c;
            reader_ = Reader::Quoted;
        } else if (terminator != Held::Nothing) {
            EndValue(terminator);
        } else {
            // A lead byte begins the value in a text declared ISO-8859-1;
            // else the character decoded from it and the bytes it takes may
            // be a blank or a '/' (see EndCharacter).
            const bool lead = byte && IsUtf8Lead(c);
            const Outcome outcome = lead ? Lead(c, other) : Outcome::Read;
            reader_ = Reader::Unquoted;
            return outcome;
        }
        break;
    case Reader::Quoted:
        if (token == Token::Quote && c == quote_) {
            reader_ = Reader::Between;
            quote_ = 0;
        } else if (valuesAsUtf8_ && byte && IsUtf8Lead(c)) {
            return Lead(c, other);
        }
        break;
    case Reader::Unquoted:
        if (byte && EndsUnquoted(c))
            EndValue(Held::Blank);
        else if (terminator != Held::Nothing)
            EndValue(terminator);
        else if (valuesAsUtf8_ && byte && IsUtf8Lead(c))
            return Lead(c, other);
        break;
    default:
        break;
    }
    return Outcome::Read;
}

// A lead byte in a value or at its start: left as it is in a text declared
// ISO-8859-1, else taken with what follows it. This reading leaves it,
// `other` takes it.
ReplyReading::Outcome ReplyReading::Lead(unsigned char c, ReplyReading& other)
{
    other = *this;
    other.afterLead_ = reader_;
    other.reader_ = Reader::Continuation;
    other.count_ = Utf8BytesTaken(c);
    other.character_ = Utf8LeadBits(c);
    return Outcome::Forked;
}

// What the decoder's character does where the lead byte stood, as the same
// byte would there: before a value a blank is passed over, so that the value
// (a quoted one too) begins later, and a '/' ends the value at once; in a
// value without quotes the blanks and '/' that end one end it.
void ReplyReading::EndCharacter()
{
    switch (afterLead_) {
    case Reader::Equals:
        if (character_ <= ' ')
            reader_ = Reader::Equals;
        else if (character_ == '/')
            EndValue(Held::Slash);
        else
            reader_ = Reader::Unquoted;
        break;
    case Reader::Unquoted:
        if (character_ == '/')
            EndValue(Held::Slash);
        else if (character_ < 0x80 && EndsUnquoted(static_cast<unsigned char>(character_)))
            EndValue(Held::Blank);
        else
            reader_ = Reader::Unquoted;
        break;
    default:
        reader_ = afterLead_;
        break;
    }
}

void ReplyReading::BeginValue()
{
    // What was held back after a '/' or '>' ends every later value at once,
    // unread; the runtime reads on from the byte after the "=".
    if (held_ == Held::Slash || held_ == Held::Close) {
        reader_ = Reader::Between;
        return;
    }
    held_ = Held::Nothing;
    reader_ = Reader::Equals;
}

void ReplyReading::EndValue(Held held)
{
    held_ = held;
    reader_ = Reader::Between;
}

}  // namespace Soap
}  // namespace Vaultra
