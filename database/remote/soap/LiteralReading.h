#pragma once
// The runtime's reader of literal XML (the content of an element the service
// description leaves open, kept as text), taken byte by byte: it reads raw,
// with no entities, takes comments, instructions and CDATA to "-->", "?>"
// and "]]>", and counts the tags it meets; once the element it began with
// has ended, the next tag ends it, and a start tag there goes to the
// start-tag parser. Any element may be one it reads, so the reading begins
// after each start tag and keeps, for each element still open, how many of
// the tags it counts are open.

#include <cstdint>
#include <vector>

namespace Vaultra {
namespace Soap {

class LiteralReading {
public:
    struct Step {
        // The runtime may end here and read a start tag from the '<' before
        // this byte.
        bool startTag = false;
        // As in ReplyReading: `other` swallows the bytes after a lead byte.
        bool forked = false;
    };

    // Begins after a start tag: `empty` for one ended by "/"; `slashHeld`
    // when the runtime holds a '/' back from the tag and reads it first.
    void Begin(bool empty, bool slashHeld = false);
    Step Take(unsigned char c, LiteralReading& other);

    bool InPlainText() const { return state_ == State::Text; }
    // Ended for every element it began with.
    bool Over() const { return open_.empty() && !closed_ && !anyDepth_; }
    bool SameAs(const LiteralReading& other) const;
    // Takes in the elements `other` follows.
    void Join(const LiteralReading& other);

private:
    enum class State : std::uint8_t {
        Text,
        Slash,          // after '/' in text: "/>" closes a tag
        Open,           // after '<'
        Bang,           // after "<!"
        BangDash,       // after "<!-"
        CdataOpen,      // after "<![", up to '['
        Cdata,          // up to "]]>"
        CdataBracket,   // after ']'
        CdataBrackets,  // after "]]"
        Comment,        // up to "-->"
        CommentDash,
        CommentDashes,
        Instruction,  // up to "?>"
        InstructionMark,
        Continuation,  // after a UTF-8 lead byte
        Swallowed,     // bytes the UTF-8 decoder takes whatever they are
    };

    void Decoded(unsigned char c, LiteralReading& other, Step& step);
    bool StartTag();
    void Close(bool endTag);

    State state_ = State::Text;
    State afterLead_ = State::Text;
    std::uint8_t count_ = 0;  // bytes yet to swallow
    // For each element begun with and still open, the tags open in it,
    // largest first; and whether one has ended, so that its next tag ends
    // the reading there.
    std::vector<std::uint32_t> open_;
    bool closed_ = false;
    // Too many elements to follow apart: any start tag may end one.
    bool anyDepth_ = false;
};

}  // namespace Soap
}  // namespace Vaultra
