#include "app/views/map/PictureFile.h"

PictureFile::PictureFile(const QString& path) : file_(path) {}

bool PictureFile::openForReading()
{
    return file_.open(QIODevice::ReadOnly) && open(QIODevice::ReadOnly | QIODevice::Unbuffered);
}

bool PictureFile::seek(qint64 position)
{
    return file_.seek(position) && QIODevice::seek(position);
}

void PictureFile::forgetReads()
{
    askedAtEnd_ = askedPastEnd_ = false;
}

qint64 PictureFile::readData(char* data, qint64 maxSize)
{
    const qint64 left = file_.size() - file_.pos();
    if (maxSize > 0 && left <= 0)
        askedAtEnd_ = true;
    else if (maxSize > left)
        askedPastEnd_ = true;
    return file_.read(data, maxSize);
}
