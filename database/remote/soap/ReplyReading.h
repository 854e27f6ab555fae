#pragma once
// One way the runtime may be reading the body of a reply, taken byte by byte
// as its own reader takes it: the lexer that passes over comments, processing
// instructions, "<!...>" markup with its nested brackets, CDATA and entities
// (in text and in attribute values alike), and the start-tag parser that
// reads element and attribute names byte by byte, a value without quotes to
// a blank, "/" or ">" without ending the tag, what it holds back after such a
// value, and where a value begins or ends by the character its UTF-8 decoder
// makes of a lead byte and the bytes it takes. It counts the attribute names
// of each start tag as that parser meets them.

#include <cstddef>
#include <cstdint>

namespace Vaultra {
namespace Soap {

class ReplyReading {
public:
    enum class Outcome {
        Read,
        Crowded,               // a start tag has more attribute names than the limit
        Forked,                // `other` is read otherwise from here on: see Take
        TagEnded,              // a start tag ends with this byte
        TagEndedHoldingSlash,  // the same, with a '/' held back (see Held)
        EmptyTagEnded,         // the same for one ended by "/"
    };

    // `valuesAsUtf8`: the runtime decodes UTF-8 in attribute values itself
    // (a context without SOAP_C_UTFSTRING).
    explicit ReplyReading(bool valuesAsUtf8 = false) : valuesAsUtf8_(valuesAsUtf8) {}
    // Just after a '<' in text.
    static ReplyReading AfterOpen(bool valuesAsUtf8);

    // Takes one byte. Where the runtime's UTF-8 decoder may swallow the bytes
    // after a lead byte or leave them (it leaves them in a text declared
    // ISO-8859-1), `other` becomes the reading that swallows them.
    Outcome Take(unsigned char c, std::size_t limit, ReplyReading& other);

    // In text outside any markup, where only '<' and '&' change anything.
    bool InPlainText() const { return reader_ == Reader::Text && lexer_ == Lexer::Plain && !cdata_; }
    // Inside an element's or an attribute's name, where blanks, '/', '>' and
    // '=' alone matter.
    bool InName() const { return reader_ == Reader::ElementName || reader_ == Reader::AttributeName; }
    // The same position of the runtime's reader, whatever the count so far.
    bool SameAs(const ReplyReading& other) const;
    void KeepMostAttributes(const ReplyReading& other);

private:
    // What the runtime's reader does. Text, Equals and the values take
    // what the lexer gives; the others read bytes themselves, past it.
    enum class Reader : std::uint8_t {
        Text,         // element content: only a start tag matters
        ElementName,  // in a start tag
        Between,      // blanks between names, after a name or a value
        AttributeName,
        EmptyEnd,  // after "/": blanks, then one byte is passed over
        Equals,    // after "=": blanks, then the value
        Quoted,
        Unquoted,
        Continuation,  // after a UTF-8 lead byte at a value's start or in it
        Swallowed,     // bytes the UTF-8 decoder takes whatever they are
    };
    // Where the lexer is; markup is passed over wherever it stands.
    enum class Lexer : std::uint8_t {
        Plain,
        Open,  // after '<' and blanks
        Bang,  // after "<!"
        BangDash,
        Comment,  // after "<!--", up to "--"
        CommentDash,
        Nested,       // up to the '>' that balances the '<'s met
        Instruction,  // after "<?", up to '?'
        InstructionEnd,
        CdataOpen,  // after "<![", up to '['
        Entity,     // after '&': up to ';', seven bytes at most
    };
    // What ended a value without quotes, which the runtime holds back and
    // reads before the next value, or after the tag.
    enum class Held : std::uint8_t {
        Nothing,
        Blank,  // read as a blank, and gone
        Slash,  // '/': every later value in the tag is empty at once
        Close,  // '>': the same
    };
    enum class Token : std::uint8_t { Byte, StartTag, EndTag, Close, Quote, Entity };

    Outcome Raw(unsigned char c, std::size_t limit, ReplyReading& other);
    Outcome Lex(unsigned char c, std::size_t limit, ReplyReading& other);
    Outcome Give(Token token, unsigned char c, ReplyReading& other);
    Outcome Lead(unsigned char c, ReplyReading& other);
    void EndCharacter();
    void BeginNested();
    void Nest(unsigned char c);
    void EndValue(Held held);
    void BeginValue();

    Reader reader_ = Reader::Text;
    Reader afterLead_ = Reader::Unquoted;
    Lexer lexer_ = Lexer::Plain;
    Held held_ = Held::Nothing;
    bool cdata_ = false;
    bool valuesAsUtf8_;
    std::uint8_t brackets_ = 0;  // ']' in a row in CDATA, up to two
    std::uint8_t count_ = 0;     // entity bytes read, or bytes yet to swallow
    unsigned char quote_ = 0;
    std::uint32_t depth_ = 0;      // '<' not yet balanced in "<!...>" markup
    std::uint32_t character_ = 0;  // what the UTF-8 decoder makes of the bytes it took
    std::size_t attributes_ = 0;
};

}  // namespace Soap
}  // namespace Vaultra
