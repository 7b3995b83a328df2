#include "imaging/jpeg_encoder.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <memory>
#include <optional>
#include <vector>

#include "foundation/check.h"
#include "imaging/jpeg_errors.h"
#include "platform/vector_clones.h"

namespace {

// The library's memory destination, which it grows with malloc: the caller frees it, whether or not a jump came.
struct Output {
    unsigned char* data = nullptr;
    unsigned long length = 0;  // NOLINT(google-runtime-int): the library's type
};

void writeRows(jpeg_compress_struct& info, const cv::Mat& image) {
    while (info.next_scanline < info.image_height) {
        // The library only reads the rows that it is given.
        JSAMPROW row = const_cast<uchar*>(image.ptr(static_cast<int>(info.next_scanline)));
        jpeg_write_scanlines(&info, &row, 1);
    }
}

// A grey pixel converts to its own level and to the middle of both colour differences, exactly in the library's
// whole-number arithmetic, and a field of the middle level shrinks to itself. So a colour image that is grey all
// over, as a grey page made colour for the readers of red marks is, is handed over as its levels alone, beside planes
// of the middle level: the same coefficients and the same bytes, without the conversion and the down-sampling.
constexpr int kLumaLines = 2 * DCTSIZE;  // of a row of blocks of the whole picture, whose luminance is not shrunk

struct GreyLevels {
    cv::Mat1b plane;            // padded to whole blocks by repeating the last column and row, as the library pads
    std::vector<uchar> middle;  // a row of the colour differences
};

// Copies the first channel of a row of `width` pixels of three; whether every pixel is grey.
LW_VECTOR_CLONES bool greyRow(const uchar* __restrict pixels, int width, uchar* __restrict levels) {
    uchar differs = 0;
    for (int x = 0; x < width; ++x) {
        const uchar blue = pixels[3 * x];
        differs |= static_cast<uchar>((blue ^ pixels[3 * x + 1]) | (blue ^ pixels[3 * x + 2]));
        levels[x] = blue;
    }
    return differs == 0;
}

// The levels of a colour image of three 8-bit channels, or nothing where a pixel is not grey.
std::optional<GreyLevels> greyLevels(const cv::Mat& image) {
    const int width = image.cols;
    const int paddedWidth = (width + DCTSIZE - 1) / DCTSIZE * DCTSIZE;
    const int paddedHeight = (image.rows + kLumaLines - 1) / kLumaLines * kLumaLines;
    GreyLevels levels{cv::Mat1b(paddedHeight, paddedWidth), std::vector<uchar>(paddedWidth, CENTERJSAMPLE)};
    for (int y = 0; y < image.rows; ++y) {
        uchar* level = levels.plane[y];
        if (! greyRow(image.ptr(y), width, level))
            return std::nullopt;
        std::fill(level + width, level + paddedWidth, level[width - 1]);
    }
    for (int y = image.rows; y < paddedHeight; ++y)
        levels.plane.row(image.rows - 1).copyTo(levels.plane.row(y));
    return levels;
}

void writeGreyLevels(jpeg_compress_struct& info, const GreyLevels& levels) {
    QV_ASSERT(info.max_v_samp_factor * DCTSIZE == kLumaLines &&
              static_cast<int>(info.comp_info[0].width_in_blocks) * DCTSIZE == levels.plane.cols);
    std::array<JSAMPROW, kLumaLines> luma{};
    std::array<JSAMPROW, kLumaLines> middles{};
    middles.fill(const_cast<uchar*>(levels.middle.data()));
    JSAMPARRAY planes[] = {luma.data(), middles.data(), middles.data()};
    while (info.next_scanline < info.image_height) {
        for (int i = 0; i < kLumaLines; ++i)
            luma[i] = const_cast<uchar*>(levels.plane[static_cast<int>(info.next_scanline) + i]);
        jpeg_write_raw_data(&info, planes, kLumaLines);
    }
}

// The settings are those of OpenCV's encoder: the library's defaults, then the quality held to baseline tables.
// What must outlive a jump lives in the caller's frame, so nothing here needs to be volatile.
bool encode(jpeg_compress_struct& info, LwcvJpegErrors& error, const cv::Mat& image, const GreyLevels* levels,
            int quality, Output& output) {
    if (setjmp(error.back) != 0)
        return false;
    jpeg_create_compress(&info);
    jpeg_mem_dest(&info, &output.data, &output.length);
    info.image_width = static_cast<JDIMENSION>(image.cols);
    info.image_height = static_cast<JDIMENSION>(image.rows);
    const bool grey = image.channels() == 1;
    info.input_components = grey ? 1 : 3;
    info.in_color_space = grey ? JCS_GRAYSCALE : JCS_EXT_BGR;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    info.raw_data_in = levels ? TRUE : FALSE;
    jpeg_start_compress(&info, TRUE);
    if (levels)
        writeGreyLevels(info, *levels);
    else
        writeRows(info, image);
    jpeg_finish_compress(&info);
    return true;
}

}  // namespace

bool lwcvEncodeJpeg(const cv::Mat& image, std::vector<std::uint8_t>& file, int quality) {
    QV_ASSERT(image.type() == CV_8UC1 || image.type() == CV_8UC3);
    LwcvJpegErrors error;
    jpeg_compress_struct info{};
    info.err = lwcvJpegErrorsOf(error);
    Output output;
    const std::optional<GreyLevels> levels =
        image.channels() == 3 && ! image.empty() ? greyLevels(image) : std::nullopt;
    const bool encoded = ! image.empty() && encode(info, error, image, levels ? &*levels : nullptr, quality, output);
    jpeg_destroy_compress(&info);
    const std::unique_ptr<unsigned char, decltype(&std::free)> owned(output.data, &std::free);
    if (encoded)
        file.assign(output.data, output.data + output.length);
    else
        file.clear();
    return encoded;
}
