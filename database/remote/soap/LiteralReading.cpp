#include "database/remote/soap/LiteralReading.h"

#include <algorithm>
#include <functional>
#include <iterator>

#include "database/remote/soap/Utf8Lead.h"

namespace Vaultra {
namespace Soap {

namespace {

// More elements open at once than any message of the service has.
constexpr std::size_t kMaxFollowed = 256;

}  // namespace

void LiteralReading::Begin(bool empty, bool slashHeld)
{
    if (slashHeld)
        state_ = State::Slash;
    if (empty)
        closed_ = true;
    else if (open_.empty() || open_.back() != 1)
        open_.push_back(1);
    if (open_.size() > kMaxFollowed) {
        open_.clear();
        anyDepth_ = true;
    }
}

bool LiteralReading::SameAs(const LiteralReading& other) const
{
    if (state_ != other.state_)
        return false;
    return (state_ != State::Continuation && state_ != State::Swallowed) ||
           (afterLead_ == other.afterLead_ && count_ == other.count_);
}

void LiteralReading::Join(const LiteralReading& other)
{
    std::vector<std::uint32_t> both;
    std::set_union(open_.begin(), open_.end(), other.open_.begin(), other.open_.end(), std::back_inserter(both),
                   std::greater<std::uint32_t>());
    open_.swap(both);
    closed_ = closed_ || other.closed_;
    anyDepth_ = anyDepth_ || other.anyDepth_;
    if (open_.size() > kMaxFollowed) {
        open_.clear();
        anyDepth_ = true;
    }
}

// A start tag: it ends the reading for an element that has ended, and opens
// one more tag in the others.
bool LiteralReading::StartTag()
{
    const bool ends = closed_ || anyDepth_;
    closed_ = false;
    for (std::uint32_t& tags : open_)
        ++tags;
    return ends;
}

// An end tag, or "/>": one tag fewer open. An end tag where an element has
// ended ends the reading there too, which AttributeScan follows for any
// "</"; "/>" leaves such an element as it is.
void LiteralReading::Close(bool endTag)
{
    if (endTag)
        closed_ = false;
    for (std::uint32_t& tags : open_)
        --tags;
    if (!open_.empty() && open_.back() == 0) {
        open_.pop_back();
        closed_ = true;
    }
}

LiteralReading::Step LiteralReading::Take(unsigned char c, LiteralReading& other)
{
    Step step;
    switch (state_) {
    case State::Slash:
        // The byte after '/' is read again as it is.
        state_ = State::Text;
        if (c == '>')
            Close(false);
        Decoded(c, other, step);
        return step;
    case State::Open:
        // The byte after '<', read as it is.
        if (c == '/') {
            state_ = State::Text;
            Close(true);
        } else if (c == '!') {
            state_ = State::Bang;
        } else if (c == '?') {
            state_ = State::InstructionMark;  // the '?' is read again inside
        } else {
            // A tag; the byte is read again.
            step.startTag = StartTag();
            state_ = State::Text;
            Decoded(c, other, step);
        }
        return step;
    case State::Bang:
        if (c == '[') {
            state_ = State::CdataOpen;
        } else if (c == '-') {
            state_ = State::BangDash;
        } else {
            state_ = State::Text;
            Decoded(c, other, step);
        }
        return step;
    case State::BangDash:
        // The second '-' is read again, inside the comment.
        if (c == '-') {
            state_ = State::CommentDash;
        } else {
            state_ = State::Text;
            Decoded(c, other, step);
        }
        return step;
    case State::CdataOpen:
        if (c == '[')
            state_ = State::Cdata;
        return step;
    case State::Cdata:
        // Not decoded as UTF-8 here.
        if (c == ']')
            state_ = State::CdataBracket;
        return step;
    case State::Continuation:
        if (IsUtf8Continuation(c)) {
            state_ = count_ == 0 ? afterLead_ : State::Swallowed;
        } else {
            state_ = afterLead_;
            Decoded(c, other, step);
        }
        return step;
    case State::Swallowed:
        if (--count_ == 0)
            state_ = afterLead_;
        return step;
    default:
        Decoded(c, other, step);
        return step;
    }
}

// A byte read through the UTF-8 decoder: any byte from 0x80 on leaves the
// state as it is, and a lead byte may take the bytes after it along.
void LiteralReading::Decoded(unsigned char c, LiteralReading& other, Step& step)
{
    if (c >= 0x80) {
        if (IsUtf8Lead(c)) {
            other = *this;
            other.afterLead_ = state_;
            other.state_ = State::Continuation;
            other.count_ = Utf8BytesTaken(c);
            step.forked = true;
        }
        return;
    }
    switch (state_) {
    case State::Text:
        if (c == '<')
            state_ = State::Open;
        else if (c == '/')
            state_ = State::Slash;
        break;
    case State::CdataBracket:
        state_ = c == ']' ? State::CdataBrackets : State::Cdata;
        break;
    case State::CdataBrackets:
        if (c == '>')
            state_ = State::Text;
        else if (c != ']')
            state_ = State::Cdata;
        break;
    case State::Comment:
        if (c == '-')
            state_ = State::CommentDash;
        break;
    case State::CommentDash:
        state_ = c == '-' ? State::CommentDashes : State::Comment;
        break;
    case State::CommentDashes:
        if (c == '>')
            state_ = State::Text;
        else if (c != '-')
            state_ = State::Comment;
        break;
    case State::Instruction:
        if (c == '?')
            state_ = State::InstructionMark;
        break;
    case State::InstructionMark:
        if (c == '>')
            state_ = State::Text;
        else if (c != '?')
            state_ = State::Instruction;
        break;
    default:
        break;
    }
}

}  // namespace Soap
}  // namespace Vaultra
