#include "tests/support/RawPty.h"

#include <fcntl.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <stdexcept>

namespace TestSupport {

PtyEnds OpenRawPty()
{
    PtyEnds ends;
    ends.master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (ends.master < 0 || grantpt(ends.master) != 0 || unlockpt(ends.master) != 0) {
        if (ends.master >= 0)
            close(ends.master);
        throw std::runtime_error("cannot open a pseudo-terminal");
    }
    char name[128];
    if (ptsname_r(ends.master, name, sizeof name) != 0 ||
        (ends.slave = open(name, O_RDWR | O_NOCTTY | O_CLOEXEC)) < 0) {
        close(ends.master);
        throw std::runtime_error("cannot open the pseudo-terminal's far end");
    }
    ends.path = name;
    struct termios line {};
    if (tcgetattr(ends.slave, &line) == 0) {
        cfmakeraw(&line);
        tcsetattr(ends.slave, TCSANOW, &line);
    }
    return ends;
}

}  // namespace TestSupport
