// Map pictures as the renderer loads them: decoded and reduced as Qt's
// readers decode them, while data that is cut short, corrupt or left out is
// refused where Qt's reader fills it in, and a picture read whole is never
// taken for a cut one.

#include <QBuffer>
#include <QImageWriter>
#include <QTest>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <optional>
#include <thread>

// libjpeg's header needs FILE and size_t declared first.
#include <jpeglib.h>

#include "app/views/map/JpegPicture.h"
#include "app/views/map/MapPicture.h"
#include "tests/app/views/ViewTestSupport.h"
#include "tests/app/views/map/HandMadePictures.h"
#include "tests/app/views/map/MapTestSupport.h"

namespace {

// Gentle gradients: JPEG keeps them nearly as they are, so two decoders of
// one file agree within a few levels.
QImage gradient(int width, int height)
{
    QImage picture(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(picture.scanLine(y));
        for (int x = 0; x < width; ++x)
            line[x] = qRgb(x * 255 / width, y * 255 / height, 64 + (x + y) * 127 / (width + height));
    }
    return picture;
}

QByteArray jpeg(const QImage& picture, bool progressive = false)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(90);
    writer.setProgressiveScanWrite(progressive);
    if (!writer.write(picture))
        qFatal("cannot write a JPEG");
    return bytes;
}

QByteArray written(const QImage& picture, const char* format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!QImageWriter(&buffer, format).write(picture))
        qFatal("cannot write a %s picture", format);
    return bytes;
}

// Written by libjpeg itself, for what Qt's writer does not do: `setUp` sets
// what jpeg_set_defaults leaves, `pixel` fills one pixel of `components`.
template <class Pixel, class SetUp>
QByteArray libjpegWritten(int width, int height, int components, J_COLOR_SPACE space, SetUp setUp, Pixel pixel)
{
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* out = nullptr;
    unsigned long outSize = 0;
    jpeg_mem_dest(&info, &out, &outSize);
    info.image_width = JDIMENSION(width);
    info.image_height = JDIMENSION(height);
    info.input_components = components;
    info.in_color_space = space;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 90, TRUE);
    setUp(info);
    jpeg_start_compress(&info, TRUE);
    std::vector<JSAMPLE> row(size_t(width) * size_t(components));
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            pixel(&row[size_t(x) * size_t(components)], x, y);
        JSAMPROW rows[] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    const QByteArray bytes(reinterpret_cast<const char*>(out), int(outSize));
    jpeg_destroy_compress(&info);
    free(out);
    return bytes;
}

// Qt writes no CMYK JPEG. Inverted CMYK, as Adobe writes it.
QByteArray cmykJpeg(int width, int height)
{
    return libjpegWritten(
        width, height, 4, JCS_CMYK, [](jpeg_compress_struct&) {},
        [width, height](JSAMPLE* pixel, int x, int y) {
            pixel[0] = JSAMPLE(x * 255 / width);
            pixel[1] = JSAMPLE(y * 255 / height);
            pixel[2] = 128;
            pixel[3] = JSAMPLE(160 + x * 90 / width);
        });
}

// A progressive JPEG of a gradient whose scans send their coefficients whole,
// without successive approximation: libjpeg decodes any of them again, as
// often as it comes, without a warning. Scan 2 holds the luma's higher
// frequencies, nothing in a gradient: a few bytes.
QByteArray wholeScansJpeg(const QImage& picture)
{
    static const jpeg_scan_info scans[] = {{3, {0, 1, 2}, 0, 0, 0, 0},
                                           {1, {0}, 1, 5, 0, 0},
                                           {1, {0}, 6, 63, 0, 0},
                                           {1, {1}, 1, 63, 0, 0},
                                           {1, {2}, 1, 63, 0, 0}};
    return libjpegWritten(
        picture.width(), picture.height(), 3, JCS_RGB,
        [](jpeg_compress_struct& info) {
            info.scan_info = scans;
            info.num_scans = int(sizeof scans / sizeof *scans);
        },
        [&picture](JSAMPLE* pixel, int x, int y) {
            const QRgb rgb = picture.pixel(x, y);
            pixel[0] = JSAMPLE(qRed(rgb));
            pixel[1] = JSAMPLE(qGreen(rgb));
            pixel[2] = JSAMPLE(qBlue(rgb));
        });
}

// Where the segment at `at` ends: after its length, and for a scan (SOS)
// after its entropy-coded data, which runs to a marker that is neither a
// stuffed 0xFF nor a restart.
int segmentEnd(const QByteArray& jpeg, int at)
{
    const auto byte = [&jpeg](int i) { return uchar(jpeg[i]); };
    const bool scan = byte(at + 1) == 0xDA;
    at += 2 + (byte(at + 2) << 8 | byte(at + 3));
    while (scan && at + 1 < jpeg.size() &&
           !(byte(at) == 0xFF && byte(at + 1) != 0 && (byte(at + 1) < 0xD0 || byte(at + 1) > 0xD7)))
        ++at;
    return at;
}

// Where each scan starts (its SOS marker), found by walking the segments.
QList<int> scanStarts(const QByteArray& jpeg)
{
    const auto byte = [&jpeg](int at) { return uchar(jpeg[at]); };
    QList<int> starts;
    for (int at = 2; at + 4 <= jpeg.size() && byte(at) == 0xFF && byte(at + 1) != 0xD9; at = segmentEnd(jpeg, at)) {
        if (byte(at + 1) == 0xDA)
            starts.append(at);
    }
    return starts;
}

// The JPEG with scan `scan` (from 0) sent `times` more times right after it.
QByteArray withScanRepeated(QByteArray jpeg, int scan, int times)
{
    const int start = scanStarts(jpeg).at(scan);
    const int end = segmentEnd(jpeg, start);
    return jpeg.insert(end, jpeg.mid(start, end - start).repeated(times));
}

// The JPEG with its frame header made to say `width` x `height`.
QByteArray withSize(QByteArray jpeg, int width, int height)
{
    for (const char* frame : {"\xFF\xC0", "\xFF\xC2"}) {
        const int at = jpeg.indexOf(frame);
        if (at >= 0) {
            const char size[] = {char(height >> 8), char(height), char(width >> 8), char(width)};
            return jpeg.replace(at + 5, 4, size, 4);
        }
    }
    qFatal("no frame header");
}

const QByteArray EndOfImage("\xFF\xD9", 2);

// A plain-text PBM, PGM or PPM of a pattern; `last` follows the last number.
QByteArray plainPicture(char type, int width, int height, const QByteArray& last)
{
    const int values = type == '3' ? 3 : 1;
    QByteArray text = QByteArray("P") + type + "\n# a pattern\n" + QByteArray::number(width) + ' ' +
                      QByteArray::number(height) + (type == '1' ? "" : "\n255");
    for (int y = 0; y < height; ++y) {
        text += '\n';
        for (int x = 0; x < width * values; ++x)
            text += (x ? " " : "") + QByteArray::number(type == '1' ? (x + y) % 2 : (x * 37 + y * 11) % 256);
    }
    return text + last;
}

// An 8-bit RLE BMP of `width` x `height` whose data is `bytes` of moves by
// nothing, then its end.
QByteArray rleBmp(int width, int height, int bytes)
{
    const auto littleEndian = [](quint32 value, int size) {
        QByteArray out;
        for (int i = 0; i < size; ++i)
            out += char(value >> (8 * i));
        return out;
    };
    const quint32 dataOffset = 14 + 40 + 256 * 4;
    QByteArray bmp = "BM" + littleEndian(dataOffset + quint32(bytes) + 2, 4) + littleEndian(0, 4) +
                     littleEndian(dataOffset, 4) + littleEndian(40, 4) + littleEndian(quint32(width), 4) +
                     littleEndian(quint32(height), 4) + littleEndian(1, 2) + littleEndian(8, 2) +
                     littleEndian(1, 4) /* RLE8 */ + littleEndian(quint32(bytes) + 2, 4) + littleEndian(2835, 4) +
                     littleEndian(2835, 4) + littleEndian(256, 4) + littleEndian(256, 4);
    for (quint32 i = 0; i < 256; ++i)
        bmp += littleEndian(i * 0x010101u, 4);
    return bmp + QByteArray("\0\2\0\0", 4).repeated(bytes / 4) + QByteArray("\0\1", 2);
}

int largestDifference(const QImage& a, const QImage& b)
{
    int largest = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            largest = qMax(largest,
                           qMax(qAbs(qRed(p) - qRed(q)), qMax(qAbs(qGreen(p) - qGreen(q)), qAbs(qBlue(p) - qBlue(q)))));
        }
    return largest;
}

QString writePicture(const char* name, const QByteArray& bytes)
{
    const std::string path = ViewTests::runFolder().File(std::string("pictures/") + name);
    MapTests::writeFile(path, bytes.toStdString());
    return QString::fromStdString(path);
}

// A load whose stop is asked for by another thread once the load has read
// 256 KB, or once it ended.
struct StoppedLoad {
    MapPicture::Picture picture;
    qint64 readBeforeStop = 0;
    qint64 readAfterStop = 0;
};

StoppedLoad loadStoppedOnceUnderWay(const QString& path)
{
    LoadStop stop{false};
    std::atomic<bool> ended{false};
    const qint64 before = MapTests::bytesReadByProcess();
    qint64 atStop = 0;
    std::thread watcher([&] {
        while (!ended && MapTests::bytesReadByProcess() - before < (256 << 10))
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        stop = true;
        atStop = MapTests::bytesReadByProcess();
    });
    StoppedLoad load;
    load.picture = MapPicture::load(path, &stop);
    ended = true;
    watcher.join();
    load.readBeforeStop = atStop - before;
    load.readAfterStop = MapTests::bytesReadByProcess() - atStop;
    return load;
}

}  // namespace

class MapPictureTest : public QObject {
    Q_OBJECT

private slots:
    void picturesDecodeAsQtDecodesThem_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QSize>("shown");
        QTest::newRow("baseline") << jpeg(gradient(640, 480)) << QSize(640, 480);
        QTest::newRow("progressive") << jpeg(gradient(640, 480), true) << QSize(640, 480);
        QTest::newRow("grey") << jpeg(gradient(640, 480).convertToFormat(QImage::Format_Grayscale8)) << QSize(640, 480);
        QTest::newRow("CMYK") << cmykJpeg(640, 480) << QSize(640, 480);
        // Reduced to the longer side shown while decoding.
        QTest::newRow("baseline reduced") << jpeg(gradient(6000, 1500)) << QSize(4096, 1024);
        QTest::newRow("progressive reduced") << jpeg(gradient(1500, 4500), true) << QSize(1365, 4096);
        // Qt's readers decode these whole before reducing them: they are
        // reduced here, where a stop reaches it. Thin, so that reducing is
        // all they cost.
        const QImage wide = gradient(6000, 300);
        QTest::newRow("BMP reduced") << written(wide, "bmp") << QSize(4096, 204);
        // Its own palette of greys: a conversion would dither.
        QImage palette(6000, 300, QImage::Format_Indexed8);
        palette.setColorCount(256);
        for (int i = 0; i < 256; ++i)
            palette.setColor(i, qRgb(i, i, 255 - i));
        for (int y = 0; y < palette.height(); ++y)
            for (int x = 0; x < palette.width(); ++x)
                palette.scanLine(y)[x] = uchar((x + y) * 255 / (palette.width() + palette.height()));
        QTest::newRow("PNG of a palette reduced") << written(palette, "png") << QSize(4096, 204);
        QTest::newRow("PNG of greys reduced")
            << written(wide.convertToFormat(QImage::Format_Grayscale8), "png") << QSize(4096, 204);
        QTest::newRow("PNG of 16 bits reduced")
            << written(gradient(300, 6000).convertToFormat(QImage::Format_RGBX64), "png") << QSize(204, 4096);
        QTest::newRow("PNG of 16 bits with alpha reduced")
            << written(wide.convertToFormat(QImage::Format_RGBA64), "png") << QSize(4096, 204);
        QTest::newRow("PNG with alpha reduced")
            << written(wide.convertToFormat(QImage::Format_ARGB32), "png") << QSize(4096, 204);
    }

    void picturesDecodeAsQtDecodesThem()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QSize, shown);
        const QString path = writePicture(QTest::currentDataTag(), bytes);
        const MapPicture::Picture picture = MapPicture::load(path);
        QCOMPARE(MapPicture::problem(picture, path), QString());
        QCOMPARE(picture.image.size(), shown);
        QImage byQt = QImage::fromData(bytes);
        QVERIFY(!byQt.isNull());
        QCOMPARE(picture.fileSize, byQt.size());
        // The same pixels at full size; reduced, averaged in boxes where Qt
        // filters smoothly.
        const int tolerance = shown == byQt.size() ? 0 : 6;
        byQt = byQt.scaled(shown, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        const int difference = largestDifference(picture.image, byQt);
        QVERIFY2(difference <= tolerance, qPrintable(QString::number(difference)));
    }

    void reducedJpegKeepsItsPlaces()
    {
        // A black rectangle on white, its edges on the borders of JPEG's 8 x 8
        // blocks so that none blurs: (3000, 600) to (3600, 896) of 6000 x 1500,
        // (2048, 409.6) to (2457.6, 611.7) of 4096 x 1024 when reduced.
        QImage source(6000, 1500, QImage::Format_RGB32);
        source.fill(Qt::white);
        for (int y = 600; y < 896; ++y)
            std::fill_n(reinterpret_cast<QRgb*>(source.scanLine(y)) + 3000, 600, qRgb(0, 0, 0));
        const QString path = writePicture("rectangle", jpeg(source));
        const QImage shown = MapPicture::load(path).image;
        QCOMPARE(shown.size(), QSize(4096, 1024));
        const auto dark = [&shown](int x, int y) { return qGray(shown.pixel(x, y)) < 64; };
        const auto light = [&shown](int x, int y) { return qGray(shown.pixel(x, y)) > 192; };
        QVERIFY(light(2046, 500) && dark(2050, 500) && dark(2455, 500) && light(2460, 500));
        QVERIFY(light(2200, 407) && dark(2200, 412) && dark(2200, 609) && light(2200, 614));
    }

    void breaksAndBoundsAreNamed_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("notice");  // the problem before the path; empty: loads as Qt reads it
        const QString unreadable = QStringLiteral("Рисунок карты не читается: ");
        const QByteArray baseline = jpeg(gradient(1200, 900));
        const QByteArray progressive = jpeg(gradient(1200, 900), true);
        const QList<int> scans = scanStarts(progressive);
        QVERIFY(scans.size() > 2);
        const int data = scanStarts(baseline).value(0) + 200;

        // libjpeg only warns of these, and Qt's reader draws what it made of them.
        QTest::newRow("JPEG cut short, ending with its marker")
            << baseline.left(baseline.size() / 3) + EndOfImage << unreadable;
        QTest::newRow("progressive JPEG cut short, ending with its marker")
            << progressive.left(progressive.size() / 2) + EndOfImage << unreadable;
        QTest::newRow("progressive JPEG cut between two scans, ending with its marker")
            << progressive.left(scans.last()) + EndOfImage << unreadable;
        QTest::newRow("JPEG with bytes before its end marker")
            << baseline.left(baseline.size() - 2) + "junk" + EndOfImage << unreadable;
        // Stuffed 0xFF bytes: codes of all ones, which no Huffman table has.
        QTest::newRow("JPEG with corrupt data")
            << QByteArray(baseline).replace(data, 32, QByteArray("\xFF\x00", 2).repeated(16)) << unreadable;
        // Refused from its header: libjpeg would hold 300 MB of coefficients
        // (3 bytes a pixel) whatever the picture is reduced to.
        const QByteArray small = jpeg(gradient(64, 64), true);
        QTest::newRow("small progressive JPEG whose header says 10000 x 10000")
            << withSize(small, 10000, 10000)
            << QStringLiteral("Рисунок карты слишком велик (10000 x 10000 точек, допускается не более 22 млн точек): ");
        QTest::newRow("small progressive JPEG whose header says 4000 x 3000")
            << withSize(small, 4000, 3000) << unreadable;
        QTest::newRow("small JPEG whose header says 10000 x 10000")
            << withSize(jpeg(gradient(64, 64)), 10000, 10000) << unreadable;
        // Each scan is decoded over the whole picture, however few bytes it
        // has; libjpeg warns of none sent again.
        const QByteArray fiveScans = wholeScansJpeg(gradient(120, 90));
        QTest::newRow("progressive JPEG with as many scans as are decoded")
            << withScanRepeated(fiveScans, 2, MapPicture::MaxJpegScans - 5) << QString();
        // Sound data: it is named for what it holds, not taken for unreadable.
        QTest::newRow("progressive JPEG with a scan more")
            << withScanRepeated(fiveScans, 2, MapPicture::MaxJpegScans - 4)
            << QStringLiteral("Рисунок карты содержит слишком много сканов JPEG (допускается не более 100): ");

        // Data that decodes to more than its picture costs the reader time
        // however little it shows: image data past a PNG's rows, compressed
        // texts that libpng inflates twice, GIF codes past the frame's pixels.
        const HandMade::PngLayout layouts[] = {{7, 5, 1, 0, false},  {7, 5, 16, 0, true}, {9, 3, 8, 2, true},
                                               {13, 17, 4, 3, true}, {5, 6, 8, 4, false}, {1, 1, 16, 6, true},
                                               {3, 9, 16, 6, false}};
        for (const HandMade::PngLayout& layout : layouts) {
            const QString name = QStringLiteral("PNG of %1 x %2, %3 bits, colour type %4%5")
                                     .arg(layout.width)
                                     .arg(layout.height)
                                     .arg(layout.depth)
                                     .arg(layout.colourType)
                                     .arg(layout.interlaced ? ", interlaced" : "");
            QTest::newRow(qPrintable(name)) << HandMade::png(layout) << QString();
            QTest::newRow(qPrintable(name + ", a byte of image data more")) << HandMade::png(layout, 1) << unreadable;
        }
        const HandMade::PngLayout rgb{40, 30, 8, 2, false};
        const int textBytes = int(MapPicture::MaxPngTextBytes);
        const QByteArray profileAndText =
            HandMade::compressedChunk("iCCP", textBytes / 4) + HandMade::compressedChunk("iTXt", textBytes / 4);
        QTest::newRow("PNG whose compressed profile and texts inflate to the bound")
            << HandMade::png(rgb, 0, profileAndText + HandMade::compressedChunk("zTXt", textBytes / 2)) << QString();
        QTest::newRow("PNG whose compressed profile and texts inflate to a byte more")
            << HandMade::png(rgb, 0, profileAndText + HandMade::compressedChunk("zTXt", textBytes / 2 + 1))
            << unreadable;
        // Plain texts are kept and copied as they stand.
        QTest::newRow("PNG whose plain texts come to the bound")
            << HandMade::png(rgb, 0, HandMade::plainTextChunks("tEXt", textBytes)) << QString();
        QTest::newRow("PNG whose plain texts come to a byte more")
            << HandMade::png(rgb, 0, HandMade::plainTextChunks("tEXt", textBytes + 1)) << unreadable;
        QTest::newRow("PNG whose plain international texts and a compressed one come to a byte more")
            << HandMade::png(rgb, 0,
                             HandMade::plainTextChunks("iTXt", textBytes / 2) +
                                 HandMade::compressedChunk("zTXt", textBytes / 2 + 1))
            << unreadable;

        // Refused from the header alone, before Qt's reader is given the file:
        // it would read (and inflate) every text after the header first, and
        // here it would find the data cut off. PNG allows no width or height
        // of 0 or beyond 2^31 - 1, where their product leaves 64 bits.
        const QString tooLarge =
            QStringLiteral("Рисунок карты слишком велик (%1 x %2 точек, допускается не более 100 млн точек): ");
        QTest::newRow("PNG whose header says 10001 x 10000, cut off after it")
            << HandMade::pngStart(10001, 10000) << tooLarge.arg(10001).arg(10000);
        QTest::newRow("PNG whose header says 2147483647 x 2147483647")
            << HandMade::pngStart(0x7fffffffu, 0x7fffffffu) + HandMade::pngEnd()
            << tooLarge.arg(2147483647).arg(2147483647);
        const quint32 wrongSizes[][2] = {
            {0xffffffffu, 0xffffffffu}, {0x80000000u, 0xffffffffu}, {1, 0x80000000u}, {0, 10}, {10, 0}};
        for (const auto& size : wrongSizes)
            QTest::newRow(qPrintable(QStringLiteral("PNG whose header says %1 x %2").arg(size[0]).arg(size[1])))
                << HandMade::pngStart(size[0], size[1]) + HandMade::pngEnd() << unreadable;

        QTest::newRow("GIF whose data holds its frame's pixels and a string more")
            << HandMade::gif(5, 3, HandMade::pixelCodes(15 + 4096)) << QString();
        QTest::newRow("GIF whose data holds a pixel more")
            << HandMade::gif(5, 3, HandMade::pixelCodes(15 + 4097)) << unreadable;
        QTest::newRow("GIF whose codes stand for ever longer strings")
            << HandMade::gif(4, 4, HandMade::growingStrings()) << unreadable;
        // Its header refuses one too large, whatever its data.
        QTest::newRow("GIF of 8000 x 8000 in long strings")
            << HandMade::gif(8000, 8000, HandMade::growingStrings(14000))
            << QStringLiteral("Рисунок карты слишком велик (8000 x 8000 точек, допускается не более 50 млн точек): ");

        // Qt's reader ends a number at the character after it; the end of the
        // file ends the last one.
        for (const char type : {'1', '2', '3'}) {
            const QString name = QStringLiteral("plain P%1 ").arg(type);
            const QByteArray whole = plainPicture(type, 7, 5, "");
            QTest::newRow(qPrintable(name + "ending with its last number")) << whole << QString();
            QTest::newRow(qPrintable(name + "ending with a line end")) << whole + '\n' << QString();
            QTest::newRow(qPrintable(name + "ending with a comment")) << whole + "# the end" << QString();
            QTest::newRow(qPrintable(name + "cut after a row"))
                << whole.left(whole.lastIndexOf('\n') + 1) << unreadable;
            QTest::newRow(qPrintable(name + "cut in a row")) << whole.left(whole.size() - 4) << unreadable;
        }
    }

    // A stop asked for while a picture is read ends the reading at its next
    // piece, whichever reader reads it: files of 8 MB that cost each reader
    // a second or more are stopped once their reading is under way, and read on for
    // no more than a piece or two (blocks of 4 to 64 KB; Qt's GIF reader
    // passes over a whole file quickly before it decodes, to tell the size).
    // Each is sound: made of 256 KB, it loads.
    void stopEndsTheReading_data()
    {
        QTest::addColumn<QByteArray>("small");
        QTest::addColumn<QByteArray>("large");
        const auto rows = [](const char* name, const std::function<QByteArray(int)>& made) {
            QTest::newRow(name) << made(256 << 10) << made(8 << 20);
        };
        rows("PPM of comments", [](int flood) {
            const QByteArray line = "#" + QByteArray(98, 'x') + "\n";
            return "P6\n" + line.repeated(flood / line.size()) + "1 1\n255\n\x10\x20\x30";
        });
        // Eight clear codes of three bits in three bytes; then a clear code,
        // the pixel and the end code.
        rows("GIF of clear codes", [](int flood) {
            const QByteArray clears = "\xFF" + QByteArray("\x24\x49\x92").repeated(85);
            return HandMade::gif(1, 1, {}).left(36) + clears.repeated(flood / 256) + QByteArray("\x02\x44\x01\x00;", 5);
        });
        // After its header: the signature and the header chunk are 33 bytes.
        rows("PNG of private chunks", [](int flood) {
            return HandMade::pngStart(1, 1) + HandMade::privateChunks(flood) +
                   HandMade::png({1, 1, 8, 2, false}).mid(33);
        });
        // Markers libjpeg passes over before the picture: 64 KB comments.
        rows("JPEG of comments", [](int flood) {
            const QByteArray small = jpeg(gradient(64, 64));
            const QByteArray comment = QByteArray("\xFF\xFE\xFF\xFF") + QByteArray(0xFFFD, 'x');
            return small.left(2) + comment.repeated(flood / comment.size()) + small.mid(2);
        });
        rows("BMP of moves by nothing", [](int flood) { return rleBmp(7000, 7000, flood); });
    }

    void stopEndsTheReading()
    {
        QFETCH(QByteArray, small);
        QFETCH(QByteArray, large);
        const QString name = QString::fromUtf8(QTest::currentDataTag());
        const QString smallPath = writePicture(qPrintable(name + " made small"), small);
        QCOMPARE(MapPicture::problem(MapPicture::load(smallPath), smallPath), QString());
        const QString path = writePicture(QTest::currentDataTag(), large);
        // On a busy machine the watcher may be kept waiting until a quick
        // reader has read the file: such a run shows nothing of the stop and
        // is made again. A stop asked for a megabyte or more before the end
        // of what a load reads unstopped is in time; what that is, is
        // measured once a stop came late enough to need it.
        std::optional<qint64> readUnstopped;
        for (int run = 1;; ++run) {
            const StoppedLoad load = loadStoppedOnceUnderWay(path);
            if (load.readBeforeStop >= (1 << 20)) {
                if (!readUnstopped) {
                    const qint64 start = MapTests::bytesReadByProcess();
                    MapPicture::load(path);
                    readUnstopped = MapTests::bytesReadByProcess() - start;
                }
                if (load.readBeforeStop > *readUnstopped - (1 << 20)) {
                    QVERIFY2(run < 200, "the stop never came while the reading was under way");
                    continue;
                }
            }
            QCOMPARE(load.picture.state, MapPicture::State::Stopped);
            QVERIFY(load.picture.image.isNull());
            QCOMPARE(MapPicture::problem(load.picture, path), QString());
            QVERIFY2(load.readAfterStop < (512 << 10),
                     qPrintable(QStringLiteral("%1 bytes read after the stop, %2 before it, of a file of %3")
                                    .arg(load.readAfterStop)
                                    .arg(load.readBeforeStop)
                                    .arg(large.size())));
            return;
        }
    }

    void jpegScansBeyondTheBoundAreNotDecoded()
    {
        // 10,000 scans of a few bytes each: were they all decoded before
        // their number is looked at, a file of some megabytes of them would
        // hold a large picture's reader for hours.
        const QString path = writePicture("many scans", withScanRepeated(wholeScansJpeg(gradient(120, 90)), 2, 10000));
        JpegPicture jpeg(path);
        QVERIFY(jpeg.readHeader());
        QVERIFY(jpeg.read(QSize(120, 90), MapPicture::MaxWholeJpegBytes, MapPicture::MaxJpegScans).isNull());
        QCOMPARE(jpeg.scansMet(), MapPicture::MaxJpegScans + 1);
    }

    void breaksAndBoundsAreNamed()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, notice);
        const QString path = writePicture(QTest::currentDataTag(), bytes);
        const MapPicture::Picture picture = MapPicture::load(path);
        QCOMPARE(MapPicture::problem(picture, path), notice.isEmpty() ? QString() : notice + path);
        if (notice.isEmpty())
            QCOMPARE(picture.image.convertToFormat(QImage::Format_RGB32),
                     QImage::fromData(bytes).convertToFormat(QImage::Format_RGB32));
    }
};

int main(int argc, char** argv)
{
    MapPictureTest test;
    return ViewTests::runTests(test, argc, argv);
}

#include "MapPictureTest.moc"
