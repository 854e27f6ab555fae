#pragma once
// Counts the attributes of each start tag in the text of a reply as it
// arrives, ahead of the runtime's parser, which takes time that grows with the
// square of one element's attributes. Names are parted as the runtime parts
// them: by any byte up to the space, and a value without quotes ends without
// ending its tag. Comments, processing instructions, CDATA sections and
// quoted values are passed over; the text may arrive in pieces of any size.

#include <cstddef>

namespace Vaultra {
namespace Soap {

// More than the service's messages ever put on one element: the envelope's
// namespace declarations, or a type, nil, id or href.
constexpr std::size_t kMaxAttributesPerElement = 32;

class AttributeScan {
public:
    explicit AttributeScan(std::size_t limit = kMaxAttributesPerElement) : limit_(limit) {}
    // False once an element has more attributes than the limit.
    bool Feed(const char* text, std::size_t length);

private:
    enum class State {
        Text,
        Open,     // after "<"
        Name,     // the element's name
        Between,  // between attributes
        AttributeName,
        Equals,  // after "=", before the value
        Quoted,
        Unquoted,
        Markup,       // "<!" other than a comment or CDATA, up to ">"
        Comment,      // up to "-->"
        Cdata,        // up to "]]>"
        Instruction,  // up to "?>"
        EndTag,       // up to ">"
    };

    std::size_t limit_;
    State state_ = State::Text;
    std::size_t attributes_ = 0;
    char quote_ = 0;
    // The markup seen after "<!", to tell a comment and CDATA from the rest.
    char opening_[8] = {};
    std::size_t opened_ = 0;
    // How much of the closing sequence ("-->", "]]>", "?>") has been seen.
    std::size_t closing_ = 0;
};

}  // namespace Soap
}  // namespace Vaultra
