// The QR decoder. Error correction would turn nearly every mutation of a symbol away, so each stage is also entered
// directly: the first byte chooses the stage, the second its size.
#include <opencv2/imgproc.hpp>

#include "foundation/check.h"
#include "fuzz/fuzz_target.h"
#include "imaging/qr/qr_decoder.h"
#include "imaging/qr/qr_error_correction.h"
#include "imaging/qr/qr_layout.h"
#include "imaging/qr/qr_locator.h"
#include "imaging/qr/qr_segments.h"
#include "sheets/symbols.h"

namespace {

enum Stage : char { Segments, Block, Modules, Picture, kStages };

constexpr size_t kMaxBlockBytes = 255;
constexpr int kMaxParityBytes = 30;
constexpr int kPixelsPerCell = 3;

using Bytes = std::vector<uint8_t>;

void correctBlock(Bytes block, int size) {
    const int parity = 1 + size % kMaxParityBytes;
    if (block.size() > kMaxBlockBytes || std::ssize(block) <= parity)
        return;
    const int corrections = lwqrRsCorrect(block, parity);
    if (corrections != kLwqrBeyondRepair)
        QV_ASSERT(corrections <= parity / 2 && lwqrRsCorrect(block, parity) == 0);
}

void decodeModules(const Bytes& modules, int across) {
    LwqrCode code;
    if (lwqrDecodeModules(code, modules, across))
        QV_ASSERT(lwqrModulesAcross(code.version) == across);
}

void readPicture(Bytes cells, int across) {
    if (across == 0 || std::ssize(cells) < across)
        return;
    cv::Mat picture;
    cv::resize(cv::Mat1b(static_cast<int>(cells.size()) / across, across, cells.data()), picture, {}, kPixelsPerCell,
               kPixelsPerCell);
    std::vector<LwqrFinder> finders;
    std::vector<LwqrCode> codes;
    lwqrFindCodes(finders, picture);
    lwqrDecodeCodes(codes, finders, picture);
}

void run(const std::string& input) {
    if (input.size() < 2)
        return;
    const int size = static_cast<uint8_t>(input[1]);
    const Bytes bytes = bytesOf(std::string_view(input).substr(2));
    switch (static_cast<uint8_t>(input[0]) % kStages) {
        case Segments: lwqrParseSegments(bytes, kLwqrMinVersion + size % kLwqrMaxVersion); break;
        case Block: correctBlock(bytes, size); break;
        case Modules: decodeModules(bytes, size); break;
        default: readPicture(bytes, size);
    }
}

std::string seed(Stage stage, int size, const std::string& bytes) {
    return std::string{stage, static_cast<char>(size)} + bytes;
}

std::string seed(Stage stage, const cv::Mat1b& cells) {
    return seed(stage, cells.cols, {cells.begin(), cells.end()});
}

std::vector<std::string> seeds() {
    constexpr int kMarginCells = 8;
    std::vector<std::string> all{seed(Block, 9, std::string(25, '\0') + '\1')};
    // Each mode with a short count.
    for (const char* segment : {"\x10\x14", "\x20\x29", "\x40\x51", "\x80\x31", "\xD1\x03"})
        all.push_back(seed(Segments, 0, segment + std::string(16, '\x12')));
    for (int level = 0; const int version : {1, 2, 5, 7}) {
        const cv::Mat1b modules = sheets::qrModules("EXAM2026001", version, level++);
        const cv::Size size = modules.size() + cv::Size(kMarginCells, kMarginCells);
        all.push_back(seed(Modules, modules));
        all.push_back(seed(Picture, sheets::symbolPicture(modules, {1, 1}, size)));
    }
    all.push_back(seed(Picture, sheets::symbolPicture(sheets::qrModules("A123"), {2, 2}, {64, 64}, 20)));
    return all;
}

}  // namespace

const FuzzTarget kQrTarget{"qr", run, seeds};
