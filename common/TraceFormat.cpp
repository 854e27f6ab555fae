#include "common/TraceFormat.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace Common {
namespace Tracing {

namespace {

std::string Printable(const char* text)
{
    std::string printable = text ? text : "(null)";
    for (char& byte : printable) {
        if (static_cast<unsigned char>(byte) < 0x20)
            byte = '?';
    }
    return printable;
}

bool IsOneOf(char c, const char* set)
{
    return c != '\0' && strchr(set, c) != nullptr;
}

// One conversion, `spec` being complete from '%' to its letter.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
template <class Value>
bool Append(std::string& message, const std::string& spec, Value value)
{
    int length = snprintf(nullptr, 0, spec.c_str(), value);
    if (length < 0)
        return false;
    std::string text(size_t(length) + 1, '\0');
    snprintf(&text[0], text.size(), spec.c_str(), value);
    text.resize(size_t(length));
    message += text;
    return true;
}
#pragma GCC diagnostic pop

// The next argument, of the type that `length` and `conversion` name.
bool AppendArgument(std::string& message, const std::string& spec, const std::string& length, char conversion,
                    va_list& args)
{
    switch (conversion) {
    case 'd':
    case 'i':
        if (length == "l")
            return Append(message, spec, va_arg(args, long));
        if (length == "ll" || length == "q")
            return Append(message, spec, va_arg(args, long long));
        if (length == "j")
            return Append(message, spec, va_arg(args, intmax_t));
        if (length == "z" || length == "t")
            return Append(message, spec, va_arg(args, ptrdiff_t));
        return Append(message, spec, va_arg(args, int));
    case 'u':
    case 'o':
    case 'x':
    case 'X':
        if (length == "l")
            return Append(message, spec, va_arg(args, unsigned long));
        if (length == "ll" || length == "q")
            return Append(message, spec, va_arg(args, unsigned long long));
        if (length == "j")
            return Append(message, spec, va_arg(args, uintmax_t));
        if (length == "z" || length == "t")
            return Append(message, spec, va_arg(args, size_t));
        return Append(message, spec, va_arg(args, unsigned));
    case 'c':
        return length.empty() && Append(message, spec, va_arg(args, int));
    case 'e':
    case 'E':
    case 'f':
    case 'F':
    case 'g':
    case 'G':
    case 'a':
    case 'A':
        if (length == "L")
            return Append(message, spec, va_arg(args, long double));
        return Append(message, spec, va_arg(args, double));
    case 's':
        return length.empty() && Append(message, spec, Printable(va_arg(args, const char*)).c_str());
    case 'p':
        return Append(message, spec, va_arg(args, void*));
    default:
        return false;
    }
}

}  // namespace

bool FormatTraceMessage(const char* format, va_list args, std::string& message)
{
    message.clear();
    if (!format)
        return false;
    va_list list;
    va_copy(list, args);
    bool formatted = true;
    const char* p = format;
    while (formatted && *p) {
        if (*p != '%') {
            message += *p++;
            continue;
        }
        if (p[1] == '%') {
            message += '%';
            p += 2;
            continue;
        }
        std::string spec(1, *p++);
        while (IsOneOf(*p, "-+ #0'"))
            spec += *p++;
        if (*p == '*') {
            spec += std::to_string(va_arg(list, int));  // a negative width left-justifies, as in printf
            ++p;
        }
        while (IsOneOf(*p, "0123456789"))
            spec += *p++;
        if (*p == '.') {
            std::string precision(1, *p++);
            if (*p == '*') {
                int value = va_arg(list, int);
                ++p;
                // A negative precision counts as none.
                precision = value < 0 ? "" : "." + std::to_string(value);
            }
            while (IsOneOf(*p, "0123456789"))
                precision += *p++;
            spec += precision;
        }
        std::string length;
        while (IsOneOf(*p, "hlLqjzt"))
            length += *p++;
        const char conversion = *p;
        if (conversion == '\0') {
            formatted = false;
            break;
        }
        ++p;
        spec += length;
        spec += conversion;
        formatted = AppendArgument(message, spec, length, conversion, list);
    }
    va_end(list);
    return formatted;
}

}  // namespace Tracing
}  // namespace Common
