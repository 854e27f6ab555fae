#include "database/UnwrittenDatabase.h"

#include <fcntl.h>
#include <unistd.h>

#include "database/firebird/EngineFileName.h"
#include "database/firebird/PathKind.h"
#include "database/firebird/UnwrittenFile.h"

namespace Vaultra {

namespace {

// Every database the engine writes begins with its header page, whose type
// is 1.
bool BeginsAsADatabase(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    char first = 0;
    const bool header = fd >= 0 && ::pread(fd, &first, 1, 0) == 1 && first == 1;
    if (fd >= 0)
        ::close(fd);
    return header;
}

}  // namespace

bool IsUnwrittenDatabaseFile(const std::string& path)
{
    return Fb::NoPageWritten(path);
}

std::string LocalDatabaseRefusal(const std::string& path, std::string& named)
{
    if (Fb::NeedsLink(path)) {
        named = Fb::LinkFolderProblem();
        if (!named.empty())
            return "Файл базы данных открывается через ссылку, а папки для неё, которую не могут менять другие "
                   "пользователи, нет: ";
    }
    named = path;
    switch (Fb::KindAt(path)) {
    case Fb::PathKind::Folder:
        return "На месте файла базы данных стоит папка: ";
    case Fb::PathKind::Fifo:
        return "На месте файла базы данных стоит именованный канал (FIFO): ";
    case Fb::PathKind::Socket:
        return "На месте файла базы данных стоит сокет: ";
    case Fb::PathKind::Device:
        return "На месте файла базы данных стоит устройство: ";
    case Fb::PathKind::LinkToNothing:
        return "Ссылка на месте файла базы данных ведёт к отсутствующему файлу: ";
    case Fb::PathKind::File:
        if (!Fb::NoPageWritten(path) && !BeginsAsADatabase(path))
            return "Файл на месте базы данных не является базой данных, и программа не заменяет его новой: ";
        break;
    default:
        break;
    }
    named.clear();
    return std::string();
}

}  // namespace Vaultra
