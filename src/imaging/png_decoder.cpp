#include "imaging/png_decoder.h"

#include <png.h>

#include <algorithm>
#include <array>
#include <bit>
#include <csetjmp>
#include <cstring>
#include <vector>

namespace {

constexpr int kPixelsPerByte = 8;

// The file as the library reads it, chunk after chunk; it reports a short file as an error.
struct Source {
    std::span<const std::uint8_t> file;
    std::size_t at = 0;
};

void readFrom(png_structp png, png_bytep data, png_size_t length) {
    auto& source = *static_cast<Source*>(png_get_io_ptr(png));
    if (length > source.file.size() - source.at)
        png_error(png, "cut short");
    std::memcpy(data, source.file.data() + source.at, length);
    source.at += length;
}

// The library reports an error by calling this, which must not return: it jumps back to the frame that called
// setjmp, and only plain C frames lie between. Warnings of damaged ancillary data change no pixel.
[[noreturn]] void jumpBack(png_structp png, png_const_charp /*message*/) {
    png_longjmp(png, 1);
}

void keepQuiet(png_structp /*png*/, png_const_charp /*message*/) {}

// The eight pixels of each byte, the first in its highest bit, as bytes in memory order.
using Spread = std::array<std::uint64_t, 256>;

constexpr Spread spreadBytes() {
    Spread spread{};
    for (unsigned byte = 0; byte < spread.size(); ++byte) {
        std::array<std::uint8_t, kPixelsPerByte> pixels{};
        for (int bit = 0; bit < kPixelsPerByte; ++bit)
            pixels[bit] = (byte >> (kPixelsPerByte - 1 - bit) & 1U) != 0 ? 255 : 0;
        spread[byte] = std::bit_cast<std::uint64_t>(pixels);
    }
    return spread;
}

constexpr Spread kSpread = spreadBytes();

void spreadRow(const png_byte* packed, std::uint8_t* pixels, int width) {
    const int whole = width / kPixelsPerByte;
    for (int i = 0; i < whole; ++i)
        std::memcpy(pixels + static_cast<std::ptrdiff_t>(i) * kPixelsPerByte, &kSpread[packed[i]], kPixelsPerByte);
    if (const int rest = width % kPixelsPerByte; rest != 0)
        std::memcpy(pixels + static_cast<std::ptrdiff_t>(whole) * kPixelsPerByte, &kSpread[packed[whole]], rest);
}

bool isBilevel(png_structp png, png_infop info) {
    return png_get_color_type(png, info) == PNG_COLOR_TYPE_GRAY && png_get_bit_depth(png, info) == 1 &&
           png_get_interlace_type(png, info) == PNG_INTERLACE_NONE && png_get_valid(png, info, PNG_INFO_tRNS) == 0;
}

// What must outlive a jump lives in the caller's frame or in `image`, so nothing here needs to be volatile.
bool decode(png_structp png, png_infop info, Source& source, std::vector<png_byte>& packed, cv::Mat& image) {
    if (setjmp(png_jmpbuf(png)) != 0)
        return false;
    png_set_read_fn(png, &source, readFrom);
    png_read_info(png, info);
    if (! isBilevel(png, info))
        return false;
    const auto width = static_cast<int>(png_get_image_width(png, info));
    const auto height = static_cast<int>(png_get_image_height(png, info));
    packed.resize(png_get_rowbytes(png, info));
    image.create(height, width, CV_8UC1);
    for (int y = 0; y < height; ++y) {
        png_read_row(png, packed.data(), nullptr);
        spreadRow(packed.data(), image.ptr(y), width);
    }
    png_read_end(png, nullptr);
    return true;
}

}  // namespace

bool lwcvDecodeBilevelPng(std::span<const std::uint8_t> file, cv::Mat& image) {
    image.release();
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, jumpBack, keepQuiet);
    if (png == nullptr)
        return false;
    png_infop info = png_create_info_struct(png);
    Source source{file};
    std::vector<png_byte> packed;
    const bool decoded = info != nullptr && decode(png, info, source, packed, image);
    png_destroy_read_struct(&png, &info, nullptr);
    if (! decoded)
        image.release();
    return decoded;
}
