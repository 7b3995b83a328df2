// The direct decoder stands in for OpenCV's wherever it accepts a file, and must not differ from it by one level.
#include <gtest/gtest.h>
#include <opencv2/imgcodecs.hpp>

// jpeglib.h needs FILE and size_t declared before it.
// clang-format off
#include <cstdio>
#include <jpeglib.h>
// clang-format on

#include "imaging/direct_decoders.h"
#include "imaging/jpeg_decoder.h"

namespace {

cv::Mat pattern(cv::Size size, int type) {
    cv::Mat image(size, type);
    cv::RNG(3).fill(image, cv::RNG::UNIFORM, 0, 256);
    image(cv::Rect(size.width / 4, size.height / 4, size.width / 2, size.height / 2)) = cv::Scalar::all(30);
    return image;
}

Bytes encoded(const cv::Mat& image, const std::vector<int>& options = {}) {
    return encodedAs(".jpg", image, options);
}

struct Layout {
    J_COLOR_SPACE stored = JCS_YCbCr;
    int lumaAcross = 2;  // samples of brightness to one of colour
    int lumaDown = 2;
};

// What OpenCV cannot be told to write, and scanners do: other samplings, RGB and CMYK files.
Bytes libraryEncoded(const cv::Mat& image, J_COLOR_SPACE given, Layout layout) {
    jpeg_compress_struct info{};
    jpeg_error_mgr error{};
    info.err = jpeg_std_error(&error);
    jpeg_create_compress(&info);
    unsigned char* data = nullptr;
    unsigned long length = 0;
    jpeg_mem_dest(&info, &data, &length);
    info.image_width = static_cast<JDIMENSION>(image.cols);
    info.image_height = static_cast<JDIMENSION>(image.rows);
    info.input_components = image.channels();
    info.in_color_space = given;
    jpeg_set_defaults(&info);
    jpeg_set_colorspace(&info, layout.stored);
    info.comp_info[0].h_samp_factor = layout.lumaAcross;
    info.comp_info[0].v_samp_factor = layout.lumaDown;
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        JSAMPROW line = const_cast<uchar*>(image.ptr(static_cast<int>(info.next_scanline)));
        jpeg_write_scanlines(&info, &line, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    Bytes bytes(data, data + length);
    std::free(data);
    return bytes;
}

// Damage after the headers leaves a decodable file whose data the library warns about.
Bytes damaged(Bytes bytes) {
    for (std::size_t at = bytes.size() / 2; at < bytes.size() / 2 + 40; at += 7)
        bytes[at] ^= 0x5A;
    return bytes;
}

Bytes withoutHuffmanTables(const Bytes& bytes) {
    Bytes stripped(bytes.begin(), bytes.begin() + 2);
    for (std::size_t at = 2; at + 4 <= bytes.size();) {
        const std::size_t length = bytes[at + 2] << 8U | bytes[at + 3];
        if (bytes[at + 1] == 0xDA) {
            stripped.insert(stripped.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at), bytes.end());
            break;
        }
        if (bytes[at + 1] != 0xC4)
            stripped.insert(stripped.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at),
                            bytes.begin() + static_cast<std::ptrdiff_t>(at + 2 + length));
        at += 2 + length;
    }
    return stripped;
}

TEST(JpegDecoder, GivesOpenCvsPixels) {
    const cv::Mat colour = pattern({203, 141}, CV_8UC3);
    const cv::Mat gray = pattern({203, 141}, CV_8UC1);
    const NamedFile files[] = {
        {"colour", encoded(colour)},
        {"colour, all of it", libraryEncoded(colour, JCS_EXT_BGR, {.lumaAcross = 1, .lumaDown = 1})},
        {"colour, halved across", libraryEncoded(colour, JCS_EXT_BGR, {.lumaDown = 1})},
        {"stored as RGB", libraryEncoded(colour, JCS_EXT_BGR, {.stored = JCS_RGB, .lumaAcross = 1, .lumaDown = 1})},
        {"grey", encoded(gray)},
        {"progressive", encoded(colour, {cv::IMWRITE_JPEG_PROGRESSIVE, 1})},
        {"grey with restarts", encoded(gray, {cv::IMWRITE_JPEG_RST_INTERVAL, 3})},
        {"one pixel", encoded(pattern({1, 1}, CV_8UC3))},
        {"grey column", encoded(pattern({1, 77}, CV_8UC1))},
        {"damaged colour", damaged(encoded(colour))},
        {"damaged grey", damaged(encoded(gray, {cv::IMWRITE_JPEG_QUALITY, 40}))},
    };
    for (const auto& [name, file] : files) {
        cv::Mat decoded;
        ASSERT_TRUE(lwcvDecodeJpeg(file, decoded)) << name;
        expectOpenCvsPixels(decoded, file, cv::IMREAD_COLOR, CV_8UC3, name);

        cv::Mat stored;
        ASSERT_TRUE(lwcvDecodeJpeg(file, stored, LwcvJpegChannels::AsStored)) << name;
        const bool grey = std::string_view(name).find("grey") != std::string_view::npos;
        EXPECT_EQ(stored.channels(), grey ? 1 : 3) << name;
        cv::Mat first;
        cv::extractChannel(decoded, first, 0);
        EXPECT_EQ(cv::norm(stored, grey ? first : decoded, cv::NORM_INF), 0) << name;
    }
}

TEST(JpegDecoder, LeavesTheRestToOpenCv) {
    const Bytes jpeg = encoded(pattern({64, 48}, CV_8UC3));
    const Bytes png = encodedAs(".png", pattern({64, 48}, CV_8UC3));
    const NamedFile files[] = {
        {"four channels", libraryEncoded(pattern({40, 30}, CV_8UC4), JCS_CMYK, {.stored = JCS_CMYK})},
        {"no Huffman tables", withoutHuffmanTables(jpeg)},
        {"cut off in the headers", Bytes(jpeg.begin(), jpeg.begin() + 100)},
        {"a PNG", png},
        {"nothing", {}},
    };
    expectTurnedDown(files,
                     [](std::span<const std::uint8_t> file, cv::Mat& image) { return lwcvDecodeJpeg(file, image); });
}

}  // namespace
