#include "app/views/map/JpegPicture.h"

#include <QFile>
#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <utility>
#include <vector>

// libjpeg's header needs FILE and size_t declared first.
#include <jerror.h>
#include <jpeglib.h>

namespace {

struct ErrorManager {
    jpeg_error_mgr base;
    std::jmp_buf failed;
};

// libjpeg's errors leave the call they happen in through this jump; it
// crosses libjpeg's own frames only.
[[noreturn]] void fail(j_common_ptr info)
{
    std::longjmp(reinterpret_cast<ErrorManager*>(info->err)->failed, 1);
}

// A warning that says nothing about the data: an unknown version in the
// JFIF header, an unknown colour transform in Adobe's.
bool aboutTheHeaderOnly(int code)
{
    return code == JWRN_JFIF_MAJOR || code == JWRN_ADOBE_XFORM;
}

// libjpeg decodes on past data that is missing or corrupt, with a warning
// (level -1); such a picture is refused at the first one.
void warn(j_common_ptr info, int level)
{
    if (level < 0 && !aboutTheHeaderOnly(info->err->msg_code))
        fail(info);
}

void silent(j_common_ptr) {}

struct ScanBound {
    jpeg_progress_mgr base;
    int maxScans;
};

// Called before each piece of input libjpeg decodes: the scan it belongs to
// is counted by then.
void boundScans(j_common_ptr common)
{
    const auto* info = reinterpret_cast<j_decompress_ptr>(common);
    if (info->input_scan_number > reinterpret_cast<const ScanBound*>(info->progress)->maxScans)
        fail(common);
}

long roundUp(long value, long step)
{
    return (value + step - 1) / step * step;
}

// A progressive picture leaves out nothing only when every coefficient of
// every component was sent to its last bit: a file cut between two scans and
// ended with an end-of-image marker decodes without a warning, blurred.
bool everyCoefficientSent(const jpeg_decompress_struct& info)
{
    if (!info.progressive_mode)
        return true;
    if (!info.coef_bits)
        return false;
    for (int component = 0; component < info.num_components; ++component)
        for (int k = 0; k < DCTSIZE2; ++k)
            if (info.coef_bits[component][k] != 0)
                return false;
    return true;
}

// The smallest scale in eighths at which the decoded picture still covers
// `shown`; the output size is set for it.
void scaleToCover(jpeg_decompress_struct& info, const QSize& shown)
{
    info.scale_denom = 8;
    for (unsigned eighths = 1; eighths <= 8; ++eighths) {
        info.scale_num = eighths;
        jpeg_calc_output_dimensions(&info);
        if (int(info.output_width) >= shown.width() && int(info.output_height) >= shown.height())
            return;
    }
}

QRgb toRgb(const quint32* value, int channels)
{
    switch (channels) {
    case 1:
        return qRgb(int(value[0]), int(value[0]), int(value[0]));
    case 4: {
        // Inverted CMYK, as Adobe writes it and Qt's reader takes it.
        const quint32 k = value[3];
        return qRgb(int(k * value[0] / 255), int(k * value[1] / 255), int(k * value[2] / 255));
    }
    default:
        return qRgb(int(value[0]), int(value[1]), int(value[2]));
    }
}

}  // namespace

// All that changes while libjpeg may jump out of a call lives here, not on
// the stack the jump leaves.
struct JpegPicture::Impl {
    ErrorManager errors{};
    ScanBound scanBound{};
    jpeg_decompress_struct info{};
    FILE* file = nullptr;
    bool headerRead = false;
    // One decoded row; the sums of the shown row being made; the first
    // decoded column of each shown column, and one past the last.
    std::vector<JSAMPLE> row;
    std::vector<quint32> sums;
    std::vector<int> columns;
    QImage image;

    ~Impl()
    {
        jpeg_destroy_decompress(&info);
        if (file)
            std::fclose(file);
    }

    bool decode(const QSize& shown, qint64 maxWholeBytes, int maxScans);
    void addRow(int channels);
    void putRow(int shownRow, int rowsSummed, int channels);
};

bool JpegPicture::Impl::decode(const QSize& shown, qint64 maxWholeBytes, int maxScans)
{
    // libjpeg asks for room for the whole picture only in several-scan
    // pictures; the margin covers its small buffers allocated before.
    info.mem->max_memory_to_use = long(maxWholeBytes + (qint64(16) << 20));
    scanBound.base.progress_monitor = boundScans;
    scanBound.maxScans = maxScans;
    info.progress = &scanBound.base;
    if (info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK)
        info.out_color_space = JCS_CMYK;
    else if (info.jpeg_color_space == JCS_GRAYSCALE)
        info.out_color_space = JCS_GRAYSCALE;
    else
        info.out_color_space = JCS_RGB;
    scaleToCover(info, shown);
    // A picture in several scans is read to its end here.
    jpeg_start_decompress(&info);
    if (!everyCoefficientSent(info))
        return false;
    const int width = int(info.output_width);
    const int height = int(info.output_height);
    const int channels = info.output_components;
    image = QImage(shown, QImage::Format_RGB32);
    if (image.isNull())
        return false;
    row.resize(size_t(width) * size_t(channels));
    sums.assign(size_t(shown.width()) * size_t(channels), 0);
    columns.resize(size_t(shown.width()) + 1);
    for (int x = 0; x <= shown.width(); ++x)
        columns[size_t(x)] = int(qint64(x) * width / shown.width());
    int shownRow = 0;
    int rowsSummed = 0;
    for (int y = 0; y < height; ++y) {
        JSAMPROW rows[] = {row.data()};
        if (jpeg_read_scanlines(&info, rows, 1) != 1)
            return false;
        addRow(channels);
        ++rowsSummed;
        if (y + 1 == int(qint64(shownRow + 1) * height / shown.height())) {
            putRow(shownRow++, rowsSummed, channels);
            rowsSummed = 0;
        }
    }
    // Reads on to the end-of-image marker: data that does not belong there
    // warns too.
    jpeg_finish_decompress(&info);
    return true;
}

void JpegPicture::Impl::addRow(int channels)
{
    const JSAMPLE* in = row.data();
    quint32* sum = sums.data();
    for (size_t column = 0; column + 1 < columns.size(); ++column, sum += channels)
        for (int x = columns[column]; x < columns[column + 1]; ++x)
            for (int c = 0; c < channels; ++c)
                sum[c] += *in++;
}

void JpegPicture::Impl::putRow(int shownRow, int rowsSummed, int channels)
{
    auto* out = reinterpret_cast<QRgb*>(image.scanLine(shownRow));
    quint32* sum = sums.data();
    for (size_t column = 0; column + 1 < columns.size(); ++column, sum += channels) {
        const quint32 count = quint32(columns[column + 1] - columns[column]) * quint32(rowsSummed);
        for (int c = 0; c < channels; ++c)
            sum[c] = (sum[c] + count / 2) / count;
        out[column] = toRgb(sum, channels);
        std::fill(sum, sum + channels, 0);
    }
}

JpegPicture::JpegPicture(const QString& path) : impl_(std::make_unique<Impl>())
{
    impl_->file = std::fopen(QFile::encodeName(path).constData(), "rbe");
    jpeg_std_error(&impl_->errors.base);
    impl_->errors.base.error_exit = fail;
    impl_->errors.base.emit_message = warn;
    impl_->errors.base.output_message = silent;
    impl_->info.err = &impl_->errors.base;
}

JpegPicture::~JpegPicture() = default;

bool JpegPicture::readHeader()
{
    Impl& d = *impl_;
    if (!d.file)
        return false;
    if (setjmp(d.errors.failed) != 0)
        return false;
    jpeg_create_decompress(&d.info);
    jpeg_stdio_src(&d.info, d.file);
    jpeg_read_header(&d.info, TRUE);
    d.headerRead = true;
    return true;
}

QSize JpegPicture::size() const
{
    return impl_->headerRead ? QSize(int(impl_->info.image_width), int(impl_->info.image_height)) : QSize();
}

qint64 JpegPicture::wholePictureBytes() const
{
    const jpeg_decompress_struct& info = impl_->info;
    if (!impl_->headerRead || (!info.progressive_mode && info.comps_in_scan >= info.num_components))
        return 0;
    // As libjpeg sizes its buffer of coefficients.
    qint64 bytes = 0;
    for (int c = 0; c < info.num_components; ++c) {
        const jpeg_component_info& component = info.comp_info[c];
        bytes += qint64(roundUp(long(component.width_in_blocks), component.h_samp_factor)) *
                 roundUp(long(component.height_in_blocks), component.v_samp_factor) * qint64(sizeof(JBLOCK));
    }
    return bytes;
}

int JpegPicture::scansMet() const
{
    return impl_->headerRead ? impl_->info.input_scan_number : 0;
}

QImage JpegPicture::read(const QSize& shown, qint64 maxWholeBytes, int maxScans)
{
    Impl& d = *impl_;
    if (!d.headerRead || shown.isEmpty() || shown.width() > size().width() || shown.height() > size().height())
        return QImage();
    if (setjmp(d.errors.failed) != 0) {
        d.image = QImage();
        return QImage();
    }
    if (!d.decode(shown, maxWholeBytes, maxScans)) {
        jpeg_abort_decompress(&d.info);
        d.image = QImage();
    }
    return std::exchange(d.image, QImage());
}
