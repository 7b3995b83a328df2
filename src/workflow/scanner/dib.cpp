#include "workflow/scanner/dib.h"

#include <cstdlib>
#include <cstring>

namespace {

constexpr std::size_t kHeaderBytes = 40;
constexpr std::size_t kWidthOffset = 4;
constexpr std::size_t kHeightOffset = 8;
constexpr std::size_t kBitCountOffset = 14;
constexpr std::size_t kTableEntryBytes = 4;  // blue, green, red, unused
constexpr std::size_t kTableBytes = 256 * kTableEntryBytes;
constexpr std::size_t kPixelBytes = 3;

template <typename Field>
std::int64_t field(std::span<const std::uint8_t> bitmap, std::size_t offset) {
    Field value = 0;
    std::memcpy(&value, &bitmap[offset], sizeof value);
    return value;
}

void lookUpColors(const std::uint8_t* indexes, const std::uint8_t* table, cv::Mat row) {
    for (int x = 0; x < row.cols; ++x)
        std::memcpy(row.ptr(0, x), table + indexes[x] * kTableEntryBytes, kPixelBytes);
}

}  // namespace

bool qvDibToMat(cv::Mat& image, std::span<const std::uint8_t> bitmap) {
    if (bitmap.size() < kHeaderBytes)
        return false;
    const std::int64_t width = field<std::int32_t>(bitmap, kWidthOffset);
    const std::int64_t height = field<std::int32_t>(bitmap, kHeightOffset);
    const std::int64_t bits = field<std::uint16_t>(bitmap, kBitCountOffset);
    const bool indexed = bits == 8;
    const std::size_t pixelsStart = kHeaderBytes + (indexed ? kTableBytes : 0);
    if (width <= 0 || height == 0 || (bits != 24 && ! indexed) || bitmap.size() < pixelsStart)
        return false;
    const std::size_t stride = (bits * width / 8 + 3) / 4 * 4;
    const std::size_t rows = std::abs(height);
    if (rows > (bitmap.size() - pixelsStart) / stride)
        return false;

    image.create(static_cast<int>(rows), static_cast<int>(width), CV_8UC3);
    for (int y = 0; y < image.rows; ++y) {
        // A positive height means that the bottom row comes first.
        const std::uint8_t* source = &bitmap[pixelsStart + stride * (height > 0 ? rows - 1 - y : y)];
        if (indexed)
            lookUpColors(source, &bitmap[kHeaderBytes], image.row(y));
        else
            std::memcpy(image.ptr(y), source, width * kPixelBytes);
    }
    return true;
}
