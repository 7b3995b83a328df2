// The optional second QR decoder, over ZXing-C++. It keeps one result set, so its caller takes a lock.

#include <ZXing/ReadBarcode.h>

#include <cstdint>
#include <exception>
#include <string>
#include <vector>

namespace {

constexpr int kUnknown = -1;

struct Symbol {
    std::string bytes;
    ZXing::Position corners;
    int level;
};

std::vector<Symbol> symbols;

// The two level bits of the format information.
int levelCode(const std::string& letter) {
    const size_t code = std::string_view("MLHQ").find(letter);
    return letter.empty() || code == std::string_view::npos ? kUnknown : static_cast<int>(code);
}

void decode(const uint8_t* pixels, int width, int height) {
    ZXing::DecodeHints hints;
    hints.setFormats(ZXing::BarcodeFormat::QRCode).setTryRotate(false).setTryDownscale(false);
    for (const ZXing::Result& result : ZXing::ReadBarcodes({pixels, width, height, ZXing::ImageFormat::Lum}, hints))
        symbols.push_back(
            {{result.bytes().begin(), result.bytes().end()}, result.position(), levelCode(result.ecLevel())});
}

}  // namespace

// The names are those that the program looks up. Every index is below the count of the last decode.
// NOLINTBEGIN(readability-identifier-naming)
#pragma GCC visibility push(default)
extern "C" {

int DecodeGrayScaleArray(const uint8_t* pixels, int width, int height) {
    symbols.clear();
    try {
        decode(pixels, width, height);
    } catch (const std::exception&) {
        symbols.clear();
    }
    return static_cast<int>(symbols.size());
}

const char* GetDecodeDataString(int index) {
    return symbols[index].bytes.c_str();
}

int GetDecodeLevel(int index) {
    return symbols[index].level;
}

// ZXing tells neither the mask nor the version.
int GetDecodeMaskingNo(int /*index*/) {
    return kUnknown;
}

int GetDecodeVersion(int /*index*/) {
    return kUnknown;
}

void GetSymbolePosition(int index, int32_t* points) {
    for (const auto& corner : symbols[index].corners) {
        *points++ = corner.x;
        *points++ = corner.y;
    }
}

void FreeAllocateMemory() {
    symbols = std::vector<Symbol>();
}

}  // extern "C"
#pragma GCC visibility pop
// NOLINTEND(readability-identifier-naming)
