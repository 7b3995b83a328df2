#include "imaging/jpeg_encoder.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <memory>
#include <optional>
#include <vector>

#include "foundation/check.h"
#include "imaging/image_helpers.h"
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

LW_VECTOR_CLONES void copyLevels(const uchar* __restrict pixels, int width, uchar* __restrict levels) {
    for (int x = 0; x < width; ++x)
        levels[x] = pixels[3 * x];
}

// A row of blocks of the levels at a time, padded by repeating the last column and row, as the library pads them.
class GreyLevels {
public:
    explicit GreyLevels(const cv::Mat& image)
        : image_(image),
          width_((image.cols + DCTSIZE - 1) / DCTSIZE * DCTSIZE),
          lines_(kLumaLines * width_),
          middle_(width_, CENTERJSAMPLE) {}

    int width() const { return width_; }
    uchar* middle() { return middle_.data(); }

    // The line `first + i` of the picture, for i below kLumaLines.
    uchar* lines(int first, int i) {
        uchar* line = &lines_[static_cast<std::size_t>(i) * width_];
        copyLevels(image_.ptr(std::min(first + i, image_.rows - 1)), image_.cols, line);
        std::fill(line + image_.cols, line + width_, line[image_.cols - 1]);
        return line;
    }

private:
    const cv::Mat& image_;
    int width_;
    std::vector<uchar> lines_;
    std::vector<uchar> middle_;  // a row of either colour difference
};

// Whether the library's defaults shrink the colour differences by two each way and the luminance not at all, as the
// levels are handed over for.
bool takesGreyLevels(const jpeg_compress_struct& info) {
    const jpeg_component_info* parts = info.comp_info;
    return info.num_components == 3 && parts[0].h_samp_factor == 2 && parts[0].v_samp_factor == 2 &&
           parts[1].h_samp_factor == 1 && parts[1].v_samp_factor == 1 && parts[2].h_samp_factor == 1 &&
           parts[2].v_samp_factor == 1;
}

void writeGreyLevels(jpeg_compress_struct& info, GreyLevels& levels) {
    QV_ASSERT(info.max_v_samp_factor * DCTSIZE == kLumaLines &&
              static_cast<int>(info.comp_info[0].width_in_blocks) * DCTSIZE == levels.width());
    std::array<JSAMPROW, kLumaLines> luma{};
    std::array<JSAMPROW, kLumaLines> middles{};
    middles.fill(levels.middle());
    JSAMPARRAY planes[] = {luma.data(), middles.data(), middles.data()};
    while (info.next_scanline < info.image_height) {
        for (int i = 0; i < kLumaLines; ++i)
            luma[i] = levels.lines(static_cast<int>(info.next_scanline), i);
        jpeg_write_raw_data(&info, planes, kLumaLines);
    }
}

// The settings are those of OpenCV's encoder: the library's defaults, then the quality held to baseline tables.
// What must outlive a jump lives in the caller's frame, so nothing here needs to be volatile.
bool encode(jpeg_compress_struct& info, LwcvJpegErrors& error, const cv::Mat& image, GreyLevels* levels, int quality,
            Output& output) {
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
    const bool asLevels = levels && takesGreyLevels(info);
    info.raw_data_in = asLevels ? TRUE : FALSE;
    jpeg_start_compress(&info, TRUE);
    if (asLevels)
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
    std::optional<GreyLevels> levels;
    if (image.channels() == 3 && ! image.empty() && lwcvIsGreyAllOver(image))
        levels.emplace(image);
    const bool encoded = ! image.empty() && encode(info, error, image, levels ? &*levels : nullptr, quality, output);
    jpeg_destroy_compress(&info);
    const std::unique_ptr<unsigned char, decltype(&std::free)> owned(output.data, &std::free);
    if (encoded)
        file.assign(output.data, output.data + output.length);
    else
        file.clear();
    return encoded;
}
