#include "ocr/image_header.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <optional>
#include <string_view>

namespace {

using Bytes = std::span<const std::uint8_t>;

// Reads unsigned numbers at any offset; what lies beyond the end reads as 0.
struct Numbers {
    Bytes file;
    std::endian order;

    std::uint32_t operator()(std::size_t offset, std::size_t length) const {
        std::uint32_t value = 0;
        for (std::size_t i = 0; i < length && offset + length <= file.size(); ++i)
            value = value << 8U | file[offset + (order == std::endian::big ? i : length - 1 - i)];
        return value;
    }
};

constexpr std::uint8_t kMarker = 0xFF;

// The byte after a JPEG marker.
enum JpegCode : std::uint32_t {
    kFirstFrame = 0xC0,
    kHuffmanTables = 0xC4,
    kExtension = 0xC8,
    kArithmeticTables = 0xCC,
    kLastFrame = 0xCF,
    kFirstRestart = 0xD0,
    kExifApplication = 0xE1,
    kEndOfImage = 0xD9,
};

bool hasSegment(std::uint32_t code) {
    return code >= kFirstFrame && code != kMarker && (code < kFirstRestart || code > kEndOfImage);
}

bool startsFrame(std::uint32_t code) {
    return code >= kFirstFrame && code <= kLastFrame && code != kHuffmanTables && code != kExtension &&
           code != kArithmeticTables;
}

constexpr std::uint32_t kTiffShortType = 3;
constexpr std::size_t kTiffEntryLength = 12;

// The value of a tag of the first directory, or 0. A count that claims more entries than the file holds is not
// followed past its end.
std::uint32_t tiffValue(const Numbers& number, std::uint32_t tag) {
    const std::size_t directory = number(4, 4);
    for (std::size_t i = 0; i < number(directory, 2); ++i) {
        const std::size_t entry = directory + 2 + i * kTiffEntryLength;
        if (entry + kTiffEntryLength > number.file.size())
            break;
        if (number(entry, 2) == tag)
            return number(entry + 8, number(entry + 2, 2) == kTiffShortType ? 2 : 4);
    }
    return 0;
}

std::optional<std::endian> tiffOrder(Bytes tiff) {
    const std::string_view text(reinterpret_cast<const char*>(tiff.data()), tiff.size());
    if (text.starts_with("II*"))
        return std::endian::little;
    if (text.starts_with(std::string_view("MM\0*", 4)))
        return std::endian::big;
    return std::nullopt;
}

// `segment` is what follows an application marker's length.
bool mayTurn(Bytes segment) {
    constexpr std::string_view kExifName("Exif\0\0", 6);
    constexpr std::uint32_t kOrientationTag = 0x112;
    constexpr std::uint32_t kUpright = 1;
    const std::string_view text(reinterpret_cast<const char*>(segment.data()), segment.size());
    if (! text.starts_with(kExifName))
        return false;
    const Bytes tiff = segment.subspan(kExifName.size());
    const std::optional<std::endian> order = tiffOrder(tiff);
    if (! order)
        return true;
    const std::uint32_t orientation = tiffValue({tiff, *order}, kOrientationTag);
    return orientation != 0 && orientation != kUpright;
}

// Walks from marker to marker. Segments are skipped by their length, since a thumbnail has an end of its own.
QvImageHeader inspectJpeg(Bytes file) {
    constexpr std::size_t kHeightAt = 5;  // bytes from a frame's marker
    constexpr std::size_t kWidthAt = 7;
    const Numbers number{file, std::endian::big};
    QvImageHeader header{.isJpeg = true, .cutShort = true};
    for (std::size_t at = 0; at < file.size() && header.cutShort; ++at) {
        // The entropy-coded data is nearly all of the file, and a marker is rare in it.
        const auto* marker = static_cast<const std::uint8_t*>(std::memchr(&file[at], kMarker, file.size() - at));
        if (! marker)
            break;
        at = marker - file.data();
        const std::uint32_t code = number(at + 1, 1);
        header.cutShort = code != kEndOfImage;
        if (! hasSegment(code))
            continue;
        const std::size_t length = number(at + 2, 2);
        if (startsFrame(code))
            header.pixels = std::max(header.pixels, 1.0 * number(at + kHeightAt, 2) * number(at + kWidthAt, 2));
        if (code == kExifApplication && length >= 2 && at + 2 + length <= file.size())
            header.mayBeTurned = header.mayBeTurned || mayTurn(file.subspan(at + 4, length - 2));
        at += 1 + length;
    }
    return header;
}

double pngPixels(Bytes file) {
    constexpr std::size_t kSidesAt = 16;
    const Numbers number{file, std::endian::big};
    return 1.0 * number(kSidesAt, 4) * number(kSidesAt + 4, 4);
}

// The chunks before the image data: the transparency one must come before it.
bool isPlainGreyPng(Bytes file) {
    constexpr std::size_t kDepthAt = 24;
    constexpr std::size_t kColourTypeAt = 25;
    constexpr std::size_t kFirstChunkAt = 8;
    constexpr std::size_t kChunkFrame = 12;  // length, type and check sum
    constexpr std::uint32_t kGrey = 0;
    constexpr std::uint32_t kMaxDepth = 8;
    const Numbers number{file, std::endian::big};
    if (file.size() <= kColourTypeAt || number(kColourTypeAt, 1) != kGrey || number(kDepthAt, 1) > kMaxDepth)
        return false;
    for (std::size_t at = kFirstChunkAt; at + kChunkFrame <= file.size(); at += kChunkFrame + number(at, 4)) {
        const std::string_view type(reinterpret_cast<const char*>(&file[at + 4]), 4);
        if (type == "IDAT")
            return true;
        if (type == "tRNS")
            return false;
    }
    return false;
}

// The oldest header has sides of two bytes; in the others a negative height means top row first.
double bmpPixels(Bytes file) {
    constexpr std::size_t kHeaderLengthAt = 14;
    constexpr std::size_t kSidesAt = 18;
    constexpr std::uint32_t kOldestHeaderLength = 12;
    const Numbers number{file, std::endian::little};
    if (number(kHeaderLengthAt, 4) == kOldestHeaderLength)
        return 1.0 * number(kSidesAt, 2) * number(kSidesAt + 2, 2);
    return std::abs(1.0 * number(kSidesAt, 4) * static_cast<std::int32_t>(number(kSidesAt + 4, 4)));
}

double tiffPixels(const Numbers& number) {
    constexpr std::uint32_t kWidthTag = 256;
    constexpr std::uint32_t kHeightTag = 257;
    return 1.0 * tiffValue(number, kWidthTag) * tiffValue(number, kHeightTag);
}

}  // namespace

QvImageHeader qvInspectImage(Bytes file) {
    const std::string_view text(reinterpret_cast<const char*>(file.data()), file.size());
    if (text.starts_with("\xFF\xD8"))
        return inspectJpeg(file);
    if (text.starts_with("\x89PNG"))
        return {.pixels = pngPixels(file), .isPlainGreyPng = isPlainGreyPng(file)};
    if (text.starts_with("BM"))
        return {bmpPixels(file)};
    if (const std::optional<std::endian> order = tiffOrder(file))
        return {tiffPixels({file, *order})};
    return {};
}
