#include "imaging/jpeg_decoder.h"

#include "imaging/jpeg_errors.h"

namespace {

bool hasHuffmanTables(const jpeg_decompress_struct& info) {
    return info.ac_huff_tbl_ptrs[0] != nullptr || info.ac_huff_tbl_ptrs[1] != nullptr ||
           info.dc_huff_tbl_ptrs[0] != nullptr || info.dc_huff_tbl_ptrs[1] != nullptr;
}

// What must outlive a jump lives in the caller's frame, so nothing here needs to be volatile.
bool decode(jpeg_decompress_struct& info, LwcvJpegErrors& error, std::span<const std::uint8_t> file, cv::Mat& image,
            LwcvJpegChannels channels) {
    if (setjmp(error.back) != 0)
        return false;
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, file.data(), static_cast<unsigned long>(file.size()));
    jpeg_read_header(&info, TRUE);
    if ((info.num_components != 1 && info.num_components != 3) || ! hasHuffmanTables(info))
        return false;
    const bool grey = info.num_components == 1 && channels == LwcvJpegChannels::AsStored;
    info.out_color_space = grey ? JCS_GRAYSCALE : JCS_EXT_BGR;
    jpeg_start_decompress(&info);
    if (info.output_components != (grey ? 1 : 3))
        return false;
    image.create(static_cast<int>(info.output_height), static_cast<int>(info.output_width), grey ? CV_8UC1 : CV_8UC3);
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = image.ptr(static_cast<int>(info.output_scanline));
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    return true;
}

}  // namespace

bool lwcvDecodeJpeg(std::span<const std::uint8_t> file, cv::Mat& image, LwcvJpegChannels channels) {
    LwcvJpegErrors error;
    jpeg_decompress_struct info{};
    info.err = lwcvJpegErrorsOf(error);
    image.release();
    const bool decoded = decode(info, error, file, image, channels);
    jpeg_destroy_decompress(&info);
    if (! decoded)
        image.release();
    return decoded;
}
