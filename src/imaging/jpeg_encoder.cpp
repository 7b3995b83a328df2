#include "imaging/jpeg_encoder.h"

#include <cstdlib>
#include <memory>

#include "foundation/check.h"
#include "imaging/jpeg_errors.h"

namespace {

// The library's memory destination, which it grows with malloc: the caller frees it, whether or not a jump came.
struct Output {
    unsigned char* data = nullptr;
    unsigned long length = 0;  // NOLINT(google-runtime-int): the library's type
};

// The settings are those of OpenCV's encoder: the library's defaults, then the quality held to baseline tables.
// What must outlive a jump lives in the caller's frame, so nothing here needs to be volatile.
bool encode(jpeg_compress_struct& info, LwcvJpegErrors& error, const cv::Mat& image, int quality, Output& output) {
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
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        // The library only reads the rows that it is given.
        JSAMPROW row = const_cast<uchar*>(image.ptr(static_cast<int>(info.next_scanline)));
        jpeg_write_scanlines(&info, &row, 1);
    }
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
    const bool encoded = ! image.empty() && encode(info, error, image, quality, output);
    jpeg_destroy_compress(&info);
    const std::unique_ptr<unsigned char, decltype(&std::free)> owned(output.data, &std::free);
    if (encoded)
        file.assign(output.data, output.data + output.length);
    else
        file.clear();
    return encoded;
}
