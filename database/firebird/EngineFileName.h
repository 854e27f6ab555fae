#pragma once
// The name under which the embedded engine is given a database file. The
// engine takes a name with a ':' before its last character for host:path
// and refuses it as a remote database it cannot reach ("unavailable
// database"); the client library resolves the links of any other name before
// the engine looks at it. A name whose only ':' is its last character is a
// local file to both, and is opened as it stands: a link by such a name, in a
// folder of the user's own, leads the engine to the file whatever its path
// holds. A path with bytes outside ASCII goes through such a link too: the
// client library takes names only in the character set of its locale, and
// refuses a Windows-1251 name in a UTF-8 one.
//
// The links' folder is one that nobody but the user (and root) can change:
// it is the user's, nobody else may enter it, and it stands in a folder of
// the user's that nobody else may write in, or in a sticky folder of root's
// such as /tmp, where nobody may rename or remove another's entries. It is
// opened without following a link, checked as opened, and the engine is led
// through that very folder (/proc/self/fd/N), never again by its path:
// another user who can rename folders on the way cannot put a folder of his
// in its place between the check and the open.

#include <string>

namespace Vaultra {
namespace Fb {

// Whether the engine would take the file name `path` for host:path.
bool ReadAsRemote(const std::string& path);

// Whether `path` is given to the engine through a link: it holds a ':'
// before its last character, or a byte outside ASCII.
bool NeedsLink(const std::string& path);

// The name to give the engine for the local file `path`: `path` itself when
// the engine takes it as it stands, else a link to it (made, or renewed when
// it leads elsewhere) in the links' folder, held open as long as this lives.
// The file need not be there yet. Throws Error when no link can be made.
class EngineFile {
public:
    explicit EngineFile(const std::string& path);
    ~EngineFile();
    EngineFile(const EngineFile&) = delete;
    EngineFile& operator=(const EngineFile&) = delete;

    const std::string& Name() const { return name_; }

private:
    int folder_ = -1;
    std::string name_;
};

// Empty when a links' folder can be had; else the folders tried, each with
// the reason it was not taken.
std::string LinkFolderProblem();

}  // namespace Fb
}  // namespace Vaultra
