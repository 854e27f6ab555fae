#pragma once
// The client library turns a database's file name into the character set of
// the process's locale with a converter it makes once, on its first name, for
// the locale of the thread that gives it: in the "C" locale, which a process
// has until it sets another, every name with a letter outside ASCII is
// refused ("Cannot transliterate character between character sets"). Each
// attach and create of this library runs with a UTF-8 character type, so
// the converter is made for UTF-8 and names pass as they are.

#include <locale.h>

namespace Vaultra {
namespace Fb {

// The calling thread's character type is UTF-8 while this lives; its other
// categories stay as they were. Nothing changes when no UTF-8 locale is there.
class Utf8FileNames {
public:
    Utf8FileNames();
    ~Utf8FileNames();
    Utf8FileNames(const Utf8FileNames&) = delete;
    Utf8FileNames& operator=(const Utf8FileNames&) = delete;

private:
    locale_t utf8_ = locale_t(0);
    locale_t previous_ = locale_t(0);
};

}  // namespace Fb
}  // namespace Vaultra
