#include "app/views/map/RasterMap.h"

#include <QFile>
#include <QFileInfo>
#include <locale>
#include <sstream>

#include "app/views/NarrowText.h"

namespace {

// The picture's path: a bare name lives beside the ".map" file.
std::string resolveImage(const std::string& mapPath, const std::string& name)
{
    if (name.empty() || QFileInfo(fromNarrow(name)).path() != QLatin1String("."))
        return name;
    return toNarrow(QFileInfo(fromNarrow(mapPath)).path()) + "/" + name;
}

// Extraction into a temporary: a failed read must not touch the member.
bool readNumber(std::istream& in, float& member)
{
    float value = 0;
    if (!(in >> value))
        return false;
    member = value;
    return true;
}

}  // namespace

bool RasterMap::load(const std::string& path)
{
    QFile file(fromNarrow(path));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    std::istringstream in(file.readAll().toStdString());
    file.close();
    // Numbers are written with a point whatever the operator's locale.
    in.imbue(std::locale::classic());
    std::string name;
    bool complete = false;
    if (in >> name) {
        complete = readNumber(in, top) && readNumber(in, left) && readNumber(in, bottom) && readNumber(in, right);
    }
    imagePath = resolveImage(path, name);
    return complete;
}
