// The direct decoder of 1-bit scans stands in for OpenCV's wherever it accepts a file, and must give its pixels.
#include "imaging/png_decoder.h"

#include <gtest/gtest.h>
#include <opencv2/imgcodecs.hpp>
#include <png.h>

#include "imaging/direct_decoders.h"

namespace {

cv::Mat1b blackAndWhite(cv::Size size) {
    cv::Mat1b image(size);
    cv::RNG(5).fill(image, cv::RNG::UNIFORM, 0, 2);
    return image * 255;
}

Bytes encoded(const cv::Mat& image, const std::vector<int>& options = {}) {
    return encodedAs(".png", image, options);
}

Bytes bilevel(const cv::Mat& image) {
    return encoded(image, {cv::IMWRITE_PNG_BILEVEL, 1});
}

struct Written {
    bool interlaced = false;
    bool transparentWhite = false;
};

// What OpenCV cannot be told to write: interlaced files and a transparent level.
Bytes libraryEncoded(const cv::Mat1b& image, Written how) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    Bytes bytes;
    png_set_write_fn(
        png, &bytes,
        [](png_structp writer, png_bytep data, png_size_t length) {
            auto& out = *static_cast<Bytes*>(png_get_io_ptr(writer));
            out.insert(out.end(), data, data + length);
        },
        nullptr);
    png_set_IHDR(png, info, image.cols, image.rows, 1, PNG_COLOR_TYPE_GRAY,
                 how.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_color_16 white{.gray = 1};
    if (how.transparentWhite)
        png_set_tRNS(png, info, nullptr, 0, &white);
    png_write_info(png, info);
    png_set_packing(png);
    std::vector<png_bytep> rows;
    cv::Mat1b bits = image / 255;
    for (int y = 0; y < bits.rows; ++y)
        rows.push_back(bits[y]);
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return bytes;
}

TEST(PngDecoder, GivesOpenCvsPixelsOfA1BitFile) {
    // Widths on either side of whole bytes: the last byte of a row holds fewer than eight pixels.
    const cv::Size sizes[] = {{1, 1}, {7, 3}, {8, 5}, {9, 2}, {203, 141}, {1, 40}};
    for (const cv::Size size : sizes) {
        for (const Bytes& file : {bilevel(blackAndWhite(size)), libraryEncoded(blackAndWhite(size), {})}) {
            cv::Mat decoded;
            ASSERT_TRUE(lwcvDecodeBilevelPng(file, decoded)) << size;
            expectOpenCvsPixels(decoded, file, cv::IMREAD_GRAYSCALE, CV_8UC1, size);
        }
    }
}

TEST(PngDecoder, LeavesTheRestToOpenCv) {
    const cv::Mat1b sheet = blackAndWhite({64, 48});
    const Bytes whole = bilevel(sheet);
    const NamedFile files[] = {
        {"8-bit grey", encoded(sheet)},
        {"colour", encoded(cv::Mat3b(48, 64, cv::Vec3b(10, 200, 30)))},
        {"interlaced", libraryEncoded(sheet, {.interlaced = true})},
        {"white transparent", libraryEncoded(sheet, {.transparentWhite = true})},
        {"cut off in the image data", Bytes(whole.begin(), whole.end() - 30)},
        {"cut off in the header", Bytes(whole.begin(), whole.begin() + 20)},
        {"nothing", {}},
    };
    expectTurnedDown(
        files, [](std::span<const std::uint8_t> file, cv::Mat& image) { return lwcvDecodeBilevelPng(file, image); });
}

}  // namespace
