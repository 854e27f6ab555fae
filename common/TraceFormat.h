#pragma once
// Formatting of one trace record's message.

#include <cstdarg>
#include <string>

namespace Common {
namespace Tracing {

// printf formatting of `format` with `args` into `message`, except that bytes
// below 0x20 in %s arguments are written as "?": a text from outside (a name
// stored in the database) can neither end the record's line nor forge another.
// False for a format it does not understand (%n, wide strings).
bool FormatTraceMessage(const char* format, va_list args, std::string& message);

}  // namespace Tracing
}  // namespace Common
