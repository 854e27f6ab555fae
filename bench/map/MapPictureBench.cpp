// Time (and time on a core) and peak memory of loading map pictures into
// the renderer, each in a process of its own (the peak of a process is all it
// keeps): a picture whose data does not decode behind a sound header, a JPEG
// cut to a third, one cut to a third that ends with an end-of-image marker, a
// plain-text PPM whose last number ends the file, pictures at the limits (PNG
// and JPEG of 10000 x 10000, a progressive JPEG of 5400 x 4100, one of
// 5376 x 4096 with as many scans as are decoded, BMP of 7000 x 7000), a PNG
// of 20000 x 20000, a progressive JPEG of 2 KB whose header says
// 10000 x 10000 and one of 5376 x 4096 with a scan of a few bytes sent 20,000
// times, beyond them, an SVGZ of 1 MB without a suffix whose header says
// 100 x 100 and which unpacks to about 1 GB, and pictures of 1 x 1 whose data
// decodes to far more: a PNG whose image data goes on for 2 GB (2 MB), one
// with 1000 compressed texts of 8 MB (8 MB), a GIF of 1 MB of codes of 4091
// pixels each. For comparison, the same pictures loaded whole by a plain
// QPixmap::load (not the SVGZ: parsed whole, it takes gigabytes). The
// pictures are made first, in a temporary folder; the large PNGs row by row,
// so that making them takes little memory.
//
// Usage: map_picture_bench                 runs it all and prints a table
//        map_picture_bench renderer <file> loads one picture into the renderer
//        map_picture_bench pixmap <file>   loads one picture whole

#include <sys/resource.h>
#include <zlib.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QPixmap>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

// libjpeg's header needs FILE and size_t declared first.
#include <jpeglib.h>

#include "app/views/map/MapPicture.h"
#include "app/views/map/MapRenderer.h"
#include "app/views/map/RasterMap.h"

namespace {

long peakMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;
}

// The process's time on a core so far: on a busy machine the time taken
// also holds the waits for one.
long cpuMilliseconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000 +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1000;
}

void chunk(std::ofstream& out, const char* type, const std::string& data)
{
    const auto bigEndian = [&out](uint32_t value) {
        const char bytes[] = {char(value >> 24), char(value >> 16), char(value >> 8), char(value)};
        out.write(bytes, 4);
    };
    bigEndian(uint32_t(data.size()));
    std::string typed = std::string(type) + data;
    out.write(typed.data(), std::streamsize(typed.size()));
    bigEndian(uint32_t(crc32(0, reinterpret_cast<const Bytef*>(typed.data()), uInt(typed.size()))));
}

// Deflates what `stream` holds as input into IDAT chunks, finishing the
// stream when `last`.
void deflateIntoIdat(std::ofstream& out, z_stream& stream, std::vector<unsigned char>& buffer, bool last)
{
    do {
        stream.next_out = buffer.data();
        stream.avail_out = uInt(buffer.size());
        deflate(&stream, last ? Z_FINISH : Z_NO_FLUSH);
        const size_t produced = buffer.size() - stream.avail_out;
        if (produced)
            chunk(out, "IDAT", std::string(reinterpret_cast<char*>(buffer.data()), produced));
    } while (stream.avail_out == 0);
}

// An RGB PNG of a pattern that compresses well, written a row at a time.
void writePng(const std::string& path, int width, int height)
{
    std::ofstream out(path, std::ios::binary);
    out.write("\x89PNG\r\n\x1a\n", 8);
    std::string header(13, '\0');
    for (int i = 0; i < 4; ++i) {
        header[size_t(i)] = char(uint32_t(width) >> (24 - 8 * i));
        header[size_t(4 + i)] = char(uint32_t(height) >> (24 - 8 * i));
    }
    header[8] = 8;  // bits per sample
    header[9] = 2;  // RGB
    chunk(out, "IHDR", header);
    z_stream stream{};
    deflateInit(&stream, 6);
    std::vector<unsigned char> row(size_t(width) * 3 + 1), buffer(1 << 20);
    for (size_t i = 1; i < row.size(); ++i)
        row[i] = (unsigned char)(i * 7 % 251);
    for (int y = 0; y <= height; ++y) {
        const bool last = y == height;
        stream.next_in = last ? nullptr : row.data();
        stream.avail_in = last ? 0 : uInt(row.size());
        deflateIntoIdat(out, stream, buffer, last);
    }
    deflateEnd(&stream);
    chunk(out, "IEND", "");
}

// A PNG of 1 x 1 whose image data inflates to its row and then
// `extraMegabytes` of zeros.
void writeExtraDataPng(const std::string& path, int extraMegabytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write("\x89PNG\r\n\x1a\n", 8);
    chunk(out, "IHDR", std::string("\0\0\0\1\0\0\0\1\x08\x02\0\0\0", 13));
    z_stream stream{};
    deflateInit(&stream, 9);
    const std::string row("\0\x10\x20\x30", 4);
    std::vector<unsigned char> zeros(1 << 20), buffer(1 << 20);
    for (int piece = 0; piece <= extraMegabytes + 1; ++piece) {
        const bool last = piece == extraMegabytes + 1;
        stream.next_in = piece == 0 ? reinterpret_cast<Bytef*>(const_cast<char*>(row.data())) : zeros.data();
        stream.avail_in = piece == 0 ? uInt(row.size()) : last ? 0 : uInt(zeros.size());
        deflateIntoIdat(out, stream, buffer, last);
    }
    deflateEnd(&stream);
    chunk(out, "IEND", "");
}

// A PNG of 1 x 1 after `count` compressed texts (zTXt) of `bytes` zeros each.
void writeTextsPng(const std::string& path, int count, int bytes)
{
    std::vector<Bytef> packed(compressBound(uLong(bytes)));
    uLongf packedSize = uLongf(packed.size());
    compress2(packed.data(), &packedSize, std::vector<Bytef>(size_t(bytes)).data(), uLong(bytes), 9);
    const std::string text =
        std::string("note\0\0", 6) + std::string(reinterpret_cast<char*>(packed.data()), packedSize);
    std::ofstream out(path, std::ios::binary);
    out.write("\x89PNG\r\n\x1a\n", 8);
    chunk(out, "IHDR", std::string("\0\0\0\1\0\0\0\1\x08\x02\0\0\0", 13));
    for (int i = 0; i < count; ++i)
        chunk(out, "zTXt", text);
    const std::string row("\0\x10\x20\x30", 4);
    std::vector<Bytef> image(compressBound(uLong(row.size())));
    uLongf imageSize = uLongf(image.size());
    compress2(image.data(), &imageSize, reinterpret_cast<const Bytef*>(row.data()), uLong(row.size()), 9);
    chunk(out, "IDAT", std::string(reinterpret_cast<char*>(image.data()), imageSize));
    chunk(out, "IEND", "");
}

// A GIF of 1 x 1 whose codes stand for strings of 2 up to 4091 pixels, each
// an entry made from the one before, then for the longest `repeats` times.
void writeLongStringsGif(const std::string& path, int repeats)
{
    std::vector<int> codes{4, 0};  // two-bit roots: clear, then a pixel
    for (int code = 6; code < 4096; ++code)
        codes.push_back(code);
    codes.insert(codes.end(), size_t(repeats), 4095);
    codes.push_back(5);
    std::string data;
    uint32_t bits = 0;
    int bitCount = 0, codeBits = 3, next = 6;
    for (size_t i = 0; i < codes.size(); ++i) {
        bits |= uint32_t(codes[i]) << bitCount;
        for (bitCount += codeBits; bitCount >= 8; bitCount -= 8, bits >>= 8)
            data += char(bits);
        // Each code but the first after the clear makes an entry while
        // there is room; the codes widen as the table does.
        if (i >= 2 && next < 4096 && ++next >= (1 << codeBits) && codeBits < 12)
            ++codeBits;
    }
    if (bitCount > 0)
        data += char(bits);
    std::ofstream out(path, std::ios::binary);
    out.write("GIF89a\1\0\1\0\x81\0\0", 13);
    out.write("\0\0\0\x55\x55\x55\xAA\xAA\xAA\xFF\xFF\xFF", 12);
    out.write(",\0\0\0\0\1\0\1\0\0\2", 11);
    for (size_t at = 0; at < data.size(); at += 255) {
        const std::string block = data.substr(at, 255);
        out << char(block.size()) << block;
    }
    out.write("\0;", 2);
}

void writeWithQt(const QString& path, int width, int height, const char* format, bool progressive = false)
{
    QImage picture(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(picture.scanLine(y));
        for (int x = 0; x < width; ++x)
            line[x] = qRgb(x % 256, y % 256, (x + y) % 256);
    }
    QImageWriter writer(path, format);
    writer.setProgressiveScanWrite(progressive);
    writer.write(picture);
}

// A plain-text PPM of a pattern, its last number the file's last byte.
void writePlainPpm(const std::string& path, int width, int height)
{
    std::ofstream out(path, std::ios::binary);
    out << "P3\n" << width << ' ' << height << "\n255";
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            out << (x % 16 ? ' ' : '\n') << x % 256 << ' ' << y % 256 << ' ' << (x + y) % 256;
}

// A progressive JPEG of a gradient whose scans send their coefficients
// whole, so that libjpeg decodes one sent again without a warning; the luma's
// higher frequencies, nothing in a gradient, come in a scan of a few bytes,
// sent `repeats` more times. Written a row at a time.
void writeManyScanJpeg(const std::string& path, int width, int height, int repeats)
{
    static const jpeg_scan_info scans[] = {{3, {0, 1, 2}, 0, 0, 0, 0},
                                           {1, {0}, 1, 5, 0, 0},
                                           {1, {0}, 6, 63, 0, 0},
                                           {1, {1}, 1, 63, 0, 0},
                                           {1, {2}, 1, 63, 0, 0}};
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* out = nullptr;
    unsigned long outSize = 0;
    jpeg_mem_dest(&info, &out, &outSize);
    info.image_width = JDIMENSION(width);
    info.image_height = JDIMENSION(height);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    info.scan_info = scans;
    info.num_scans = int(sizeof scans / sizeof *scans);
    jpeg_start_compress(&info, TRUE);
    std::vector<JSAMPLE> row(size_t(width) * 3);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            row[size_t(x) * 3] = JSAMPLE(x * 255 / width);
            row[size_t(x) * 3 + 1] = JSAMPLE(y * 255 / height);
            row[size_t(x) * 3 + 2] = JSAMPLE(64 + (x + y) * 127 / (width + height));
        }
        JSAMPROW rows[] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    const std::string jpeg(reinterpret_cast<const char*>(out), outSize);
    jpeg_destroy_compress(&info);
    free(out);
    // The segments from the start of image on: the third scan (SOS), with its
    // entropy-coded data up to the next marker that is no restart, is copied.
    size_t at = 2;
    for (int scan = 0;;) {
        const size_t length = size_t(uint8_t(jpeg[at + 2])) << 8 | uint8_t(jpeg[at + 3]);
        const bool sos = uint8_t(jpeg[at + 1]) == 0xDA;
        size_t end = at + 2 + length;
        while (sos && !(uint8_t(jpeg[end]) == 0xFF && jpeg[end + 1] != 0 &&
                        (uint8_t(jpeg[end + 1]) < 0xD0 || uint8_t(jpeg[end + 1]) > 0xD7)))
            ++end;
        if (sos && scan++ == 2) {
            std::ofstream file(path, std::ios::binary);
            file.write(jpeg.data(), std::streamsize(end));
            for (int i = 0; i < repeats; ++i)
                file.write(jpeg.data() + at, std::streamsize(end - at));
            file.write(jpeg.data() + end, std::streamsize(jpeg.size() - end));
            return;
        }
        at = end;
    }
}

// The frame header of a JPEG made to say `width` x `height`.
void setJpegSize(const QString& path, int width, int height)
{
    QFile file(path);
    file.open(QIODevice::ReadWrite);
    QByteArray jpeg = file.readAll();
    for (const char* frame : {"\xFF\xC0", "\xFF\xC2"}) {
        const int at = jpeg.indexOf(frame);
        if (at < 0)
            continue;
        const char size[] = {char(height >> 8), char(height), char(width >> 8), char(width)};
        jpeg.replace(at + 5, 4, size, 4);
        break;
    }
    file.seek(0);
    file.write(jpeg);
}

// An SVG of 100 x 100 followed by rectangles, gzip-packed a block at a time,
// until the packed file reaches `packedBytes`.
void writeSvgz(const std::string& path, size_t packedBytes)
{
    std::ofstream out(path, std::ios::binary);
    z_stream stream{};
    deflateInit2(&stream, 9, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY);  // gzip framing
    std::string block;
    while (block.size() < (1 << 20))
        block += "<rect x='1' y='1' width='1' height='1'/>\n";
    const std::string head = "<svg xmlns='http://www.w3.org/2000/svg' width='100' height='100'>\n";
    std::vector<unsigned char> buffer(1 << 16);
    size_t packed = 0;
    const auto pack = [&](const std::string& text, int flush) {
        stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
        stream.avail_in = uInt(text.size());
        do {
            stream.next_out = buffer.data();
            stream.avail_out = uInt(buffer.size());
            deflate(&stream, flush);
            const size_t produced = buffer.size() - stream.avail_out;
            out.write(reinterpret_cast<char*>(buffer.data()), std::streamsize(produced));
            packed += produced;
        } while (stream.avail_out == 0);
    };
    pack(head, Z_NO_FLUSH);
    while (packed < packedBytes)
        pack(block, Z_NO_FLUSH);
    pack("</svg>\n", Z_FINISH);
    deflateEnd(&stream);
}

void cutToAThird(const QString& path, bool endMarker = false)
{
    QFile file(path);
    file.resize(file.size() / 3);
    if (endMarker && file.open(QIODevice::Append))
        file.write("\xFF\xD9", 2);
}

// Overwrites compressed pixels behind the header.
void corrupt(const QString& path)
{
    QFile file(path);
    file.open(QIODevice::ReadWrite);
    QByteArray png = file.readAll();
    png.replace(png.indexOf("IDAT") + 4, 64, QByteArray(64, char(0xFF)));
    file.seek(0);
    file.write(png);
}

// Loads the picture as a map report does; prints milliseconds, the peak in
// MB, the size shown and what was said.
int loadIntoRenderer(const std::string& path)
{
    const std::string mapFile = path + ".map";
    std::ofstream(mapFile) << path << " 60 0 30 40\n";
    auto* map = new RasterMap;
    map->load(mapFile);
    MapRenderer renderer;
    renderer.setMap(map);
    QElapsedTimer timer;
    timer.start();
    renderer.rebuild();
    const QRectF shown = renderer.pictureRect();
    std::printf("%lld ms, cpu %ld ms, peak %ld MB, shown %.0fx%.0f, %s\n", timer.elapsed(), cpuMilliseconds(),
                peakMegabytes(), shown.width(), shown.height(),
                renderer.pictureProblem().isEmpty() ? "loaded" : qPrintable(renderer.pictureProblem()));
    return 0;
}

int loadWhole(const std::string& path)
{
    QElapsedTimer timer;
    timer.start();
    QPixmap picture;
    const bool loaded = picture.load(QString::fromStdString(path));
    std::printf("%lld ms, cpu %ld ms, peak %ld MB, %dx%d, %s\n", timer.elapsed(), cpuMilliseconds(), peakMegabytes(),
                picture.width(), picture.height(), loaded ? "loaded" : "not loaded, nothing said");
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication application(argc, argv);
    if (argc == 3 && std::strcmp(argv[1], "renderer") == 0)
        return loadIntoRenderer(argv[2]);
    if (argc == 3 && std::strcmp(argv[1], "pixmap") == 0)
        return loadWhole(argv[2]);

    QTemporaryDir folder;
    const auto file = [&folder](const char* name) { return folder.filePath(QString::fromUtf8(name)); };
    std::printf("making the pictures in %s\n", qPrintable(folder.path()));
    std::fflush(stdout);
    writeWithQt(file("corrupt.png"), 4000, 3000, "PNG");
    corrupt(file("corrupt.png"));
    writeWithQt(file("cut.jpg"), 2400, 1800, "JPEG");
    cutToAThird(file("cut.jpg"));
    writeWithQt(file("cut-eoi.jpg"), 2400, 1800, "JPEG");
    cutToAThird(file("cut-eoi.jpg"), true);
    writePlainPpm(file("plain.ppm").toStdString(), 2000, 1500);
    writeWithQt(file("progressive-2kb.jpg"), 64, 64, "JPEG", true);
    setJpegSize(file("progressive-2kb.jpg"), 10000, 10000);
    writeSvgz(file("vector").toStdString(), 1 << 20);
    writePng(file("png-10000.png").toStdString(), 10000, 10000);
    writePng(file("png-20000.png").toStdString(), 20000, 20000);
    writeWithQt(file("jpeg-10000.jpg"), 10000, 10000, "JPEG");
    writeWithQt(file("progressive-5400.jpg"), 5400, 4100, "JPEG", true);
    writeManyScanJpeg(file("scans-at-bound.jpg").toStdString(), 5376, 4096, MapPicture::MaxJpegScans - 5);
    writeManyScanJpeg(file("scans-20000.jpg").toStdString(), 5376, 4096, 20000);
    writeExtraDataPng(file("extra-data.png").toStdString(), 2048);
    writeTextsPng(file("texts.png").toStdString(), 1000, 7999000);
    writeLongStringsGif(file("strings.gif").toStdString(), 700000);
    writeWithQt(file("bmp-7000.bmp"), 7000, 7000, "BMP");
    const struct {
        const char* name;
        const char* what;
        bool loadedWhole;
    } pictures[] = {{"corrupt.png", "4000 x 3000 PNG, data corrupt", true},
                    {"cut.jpg", "2400 x 1800 JPEG cut to a third", true},
                    {"cut-eoi.jpg", "the same ending with its marker", true},
                    {"plain.ppm", "2000 x 1500 plain PPM", true},
                    {"png-10000.png", "10000 x 10000 PNG", true},
                    {"jpeg-10000.jpg", "10000 x 10000 JPEG", true},
                    {"progressive-5400.jpg", "5400 x 4100 progressive JPEG", true},
                    {"scans-at-bound.jpg", "5376 x 4096, scans at the bound", true},
                    {"bmp-7000.bmp", "7000 x 7000 BMP", true},
                    {"png-20000.png", "20000 x 20000 PNG", true},
                    {"progressive-2kb.jpg", "2 KB progressive, 10000 x 10000", true},
                    {"scans-20000.jpg", "5376 x 4096, a scan 20,000 times", true},
                    {"extra-data.png", "1 x 1 PNG, 2 GB more image data", true},
                    {"texts.png", "1 x 1 PNG, 1000 texts of 8 MB", true},
                    {"strings.gif", "1 x 1 GIF, 4091-pixel codes, 1 MB", true},
                    {"vector", "1 MB SVGZ, no suffix", false}};
    for (const auto& picture : pictures) {
        for (const char* way : {"renderer", "pixmap"}) {
            if (!picture.loadedWhole && std::strcmp(way, "pixmap") == 0) {
                std::printf("%-32s %-8s not run: parsed whole, it takes gigabytes\n", picture.what, way);
                continue;
            }
            QProcess run;
            run.start(QString::fromLocal8Bit(argv[0]), {QString::fromUtf8(way), file(picture.name)});
            run.waitForFinished(-1);
            std::printf("%-32s %-8s %s", picture.what, way, run.readAllStandardOutput().constData());
            std::fflush(stdout);
        }
    }
    return 0;
}
