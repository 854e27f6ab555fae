#pragma once
// What keeps a map report from drawing its map, in the operator's words, so
// that a missing file is named instead of leaving an empty scene.

#include <QString>
#include <string>

class RasterMap;

// Empty when the map file was read whole; its picture is the renderer's to
// load and to judge (MapRenderer::pictureProblem).
// `mapFile` is the report's map file (narrow text), `read` what loading it
// told, `map` the map it loaded.
QString mapProblem(const std::string& mapFile, bool read, const RasterMap& map);
