#pragma once
// Whether the compressed data of a PNG stays within what its picture needs,
// looked at before Qt's reader is given it: libpng there inflates the image
// data on past the picture's last row to the end of its stream, and each
// compressed text or colour profile (zTXt, iTXt, iCCP) twice, up to 8 MB:
// a file of a few megabytes of either holds the reader for minutes, however
// small its picture.

#include <QString>
#include <QtGlobal>

namespace PngData {

// False when the image data inflates to more than the picture's rows, or the
// compressed texts and profiles to more than `maxTextBytes` together; true
// for anything else, which the reader judges. A picture of more than
// `maxPixels` is not looked into: its header refuses it.
bool withinPicture(const QString& path, qint64 maxPixels, qint64 maxTextBytes);

}  // namespace PngData
