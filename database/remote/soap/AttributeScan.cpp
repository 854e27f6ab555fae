#include "database/remote/soap/AttributeScan.h"

#include <algorithm>

#include "database/remote/soap/Utf8Lead.h"

namespace Vaultra {
namespace Soap {

namespace {

// Keeps one of each reading; `join` takes into the one kept what the same one
// dropped holds.
template <class Reading>
void MergeSame(std::vector<Reading>& readings, void (Reading::*join)(const Reading&))
{
    for (std::size_t i = 0; i < readings.size(); ++i) {
        for (std::size_t j = readings.size() - 1; j > i; --j) {
            if (readings[j].SameAs(readings[i])) {
                (readings[i].*join)(readings[j]);
                readings.erase(readings.begin() + static_cast<std::ptrdiff_t>(j));
            }
        }
    }
}

// Of the same readings, the most attributes.
void Merge(std::vector<ReplyReading>& readings)
{
    MergeSame(readings, &ReplyReading::KeepMostAttributes);
}

void Merge(std::vector<LiteralReading>& readings)
{
    readings.erase(
        std::remove_if(readings.begin(), readings.end(), [](const LiteralReading& reading) { return reading.Over(); }),
        readings.end());
    MergeSame(readings, &LiteralReading::Join);
}

}  // namespace

AttributeScan::AttributeScan(std::size_t limit, bool valuesAsUtf8)
    : limit_(limit), valuesAsUtf8_(valuesAsUtf8), readings_(1, ReplyReading(valuesAsUtf8)), fork_(valuesAsUtf8)
{
    readings_.reserve(kMaxReplyReadings + 2);
    literals_.reserve(kMaxReplyReadings + 2);
}

bool AttributeScan::Feed(const char* text, std::size_t length)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    for (std::size_t i = 0; i < length; ++i) {
        if (OneWay()) {
            i = Skip(bytes, i, length);
            if (i == length)
                break;
        }
        if (!Take(bytes[i]))
            return false;
        if (readings_.size() > 1)
            Merge(readings_);
        if (literals_.size() > 1 || (!literals_.empty() && literals_.front().Over()))
            Merge(literals_);
        if (readings_.size() + literals_.size() > kMaxReplyReadings)
            return false;
    }
    return true;
}

// Read one way, and by a literal reading, if any, in its text.
bool AttributeScan::OneWay() const
{
    return readings_.size() == 1 && !afterOpen_ &&
           (literals_.empty() || (literals_.size() == 1 && literals_.front().InPlainText()));
}

// Most of a reply is text and names read one way, where few bytes matter:
// in text '<' and '&', in a name blanks, '/', '>' and '='; and to a literal
// reading '<', '/' and UTF-8 lead bytes.
std::size_t AttributeScan::Skip(const unsigned char* bytes, std::size_t at, std::size_t length) const
{
    struct Stops {
        bool text[256] = {};
        bool literalText[256] = {};
        bool name[256] = {};
        Stops()
        {
            for (int c = 0; c < 256; ++c) {
                text[c] = c == '<' || c == '&';
                literalText[c] = text[c] || c == '/' || IsUtf8Lead(static_cast<unsigned char>(c));
                name[c] = c <= ' ' || c == '<' || c == '/' || c == '>' || c == '=' ||
                          IsUtf8Lead(static_cast<unsigned char>(c));
            }
        }
    };
    static const Stops stops;
    const ReplyReading& reading = readings_.front();
    const bool* stop = reading.InPlainText() ? (literals_.empty() ? stops.text : stops.literalText)
                       : reading.InName()    ? stops.name
                                             : nullptr;
    if (stop) {
        while (at < length && !stop[bytes[at]])
            ++at;
    }
    return at;
}

bool AttributeScan::Take(unsigned char c)
{
    bool tagEnded[3] = {};
    for (std::size_t i = 0, count = readings_.size(); i < count; ++i) {
        switch (readings_[i].Take(c, limit_, fork_)) {
        case ReplyReading::Outcome::Crowded:
            return false;
        case ReplyReading::Outcome::Forked:
            readings_.push_back(fork_);
            break;
        case ReplyReading::Outcome::TagEnded:
            tagEnded[0] = true;
            break;
        case ReplyReading::Outcome::TagEndedHoldingSlash:
            tagEnded[1] = true;
            break;
        case ReplyReading::Outcome::EmptyTagEnded:
            tagEnded[2] = true;
            break;
        case ReplyReading::Outcome::Read:
            break;
        }
    }
    TakeLiterally(c);
    FollowEndTags(c);
    // Literal XML may begin after any start tag.
    const ReplyReading::Outcome ends[] = {ReplyReading::Outcome::TagEnded, ReplyReading::Outcome::TagEndedHoldingSlash,
                                          ReplyReading::Outcome::EmptyTagEnded};
    for (int i = 0; i < 3; ++i) {
        if (tagEnded[i])
            BeginLiteral(ends[i]);
    }
    return true;
}

// Where the literal reader may hand a start tag to the parser, a reading
// starts that reads it, from the byte after the '<'.
void AttributeScan::TakeLiterally(unsigned char c)
{
    bool startTag = false;
    for (std::size_t i = 0, count = literals_.size(); i < count; ++i) {
        const LiteralReading::Step step = literals_[i].Take(c, literalFork_);
        startTag = startTag || step.startTag;
        if (step.forked)
            literals_.push_back(literalFork_);
    }
    if (startTag) {
        ReplyReading reading = ReplyReading::AfterOpen(valuesAsUtf8_);
        reading.Take(c, limit_, fork_);
        Add(reading);
    }
}

// A runtime that passes over an element, or reads a string or literal XML,
// may be back at a start tag after any "</".
void AttributeScan::FollowEndTags(unsigned char c)
{
    if (c == '<') {
        afterOpen_ = true;
    } else if (!afterOpen_ || c > ' ') {
        if (afterOpen_ && c == '/')
            Add(ReplyReading(valuesAsUtf8_));
        afterOpen_ = false;
    }
}

void AttributeScan::BeginLiteral(ReplyReading::Outcome tagEnd)
{
    const bool empty = tagEnd == ReplyReading::Outcome::EmptyTagEnded;
    const bool slashHeld = tagEnd == ReplyReading::Outcome::TagEndedHoldingSlash;
    if (!slashHeld) {
        for (LiteralReading& literal : literals_) {
            if (literal.InPlainText()) {
                literal.Begin(empty);
                return;
            }
        }
    }
    literals_.emplace_back();
    literals_.back().Begin(empty, slashHeld);
}

// A reading that is there already is not read twice.
void AttributeScan::Add(const ReplyReading& reading)
{
    for (const ReplyReading& present : readings_) {
        if (present.SameAs(reading))
            return;
    }
    readings_.push_back(reading);
}

}  // namespace Soap
}  // namespace Vaultra
