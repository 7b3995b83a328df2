#include "imaging/qr/qr_decoder.h"

#include <optional>

#include "imaging/qr/qr_error_correction.h"
#include "imaging/qr/qr_layout.h"
#include "imaging/qr/qr_segments.h"

namespace {

constexpr unsigned kFormatXor = 0x5412;
constexpr int kFormatLine = 8;  // row and column that the format information runs along

using Codewords = std::vector<uint8_t>;

struct Grid {
    std::span<const uint8_t> modules;
    int n;

    bool isDark(cv::Point place) const { return modules[place.y * n + place.x] != 0; }
};

struct Format {
    LWQR_EC_LEVEL level;
    int mask;
};

using FormatPlaces = std::vector<cv::Point>;  // most significant bit first

FormatPlaces firstFormatCopy() {
    FormatPlaces places;
    for (const int x : {0, 1, 2, 3, 4, 5, 7, 8})
        places.emplace_back(x, kFormatLine);
    for (const int y : {7, 5, 4, 3, 2, 1, 0})
        places.emplace_back(kFormatLine, y);
    return places;
}

FormatPlaces secondFormatCopy(int n) {
    FormatPlaces places;
    for (int y = n - 1; y >= n - 7; --y)
        places.emplace_back(kFormatLine, y);
    for (int x = n - 8; x < n; ++x)
        places.emplace_back(x, kFormatLine);
    return places;
}

struct FormatCopy {
    unsigned word = 0;
    std::optional<int> errors;  // none when beyond repair

    bool isBetterThan(const FormatCopy& other) const { return errors && (! other.errors || *errors < *other.errors); }
    Format format() const { return {static_cast<LWQR_EC_LEVEL>(word >> 13), static_cast<int>((word >> 10) & 7)}; }
};

FormatCopy readFormatCopy(const Grid& grid, const FormatPlaces& places) {
    FormatCopy copy;
    for (const cv::Point place : places)
        copy.word = (copy.word << 1) | (grid.isDark(place) ? 1 : 0);
    copy.word ^= kFormatXor;
    if (const int errors = lwqrBchCorrectFormat(copy.word); errors != kLwqrBeyondRepair)
        copy.errors = errors;
    return copy;
}

std::optional<Format> lwqrReadFormat(const Grid& grid) {
    const FormatCopy first = readFormatCopy(grid, firstFormatCopy());
    const FormatCopy second = readFormatCopy(grid, secondFormatCopy(grid.n));
    if (second.isBetterThan(first))
        return second.format();
    if (first.isBetterThan(second) || (first.errors && first.word == second.word))
        return first.format();
    return std::nullopt;
}

// A module is inverted where its mask gives 0 for its row i and column j.
constexpr std::array<int (*)(int i, int j), 8> kMasks = {
    [](int i, int j) { return (i + j) % 2; },
    [](int i, int /*j*/) { return i % 2; },
    [](int /*i*/, int j) { return j % 3; },
    [](int i, int j) { return (i + j) % 3; },
    [](int i, int j) { return (i / 2 + j / 3) % 2; },
    [](int i, int j) { return (i * j) % 2 + (i * j) % 3; },
    [](int i, int j) { return ((i * j) % 2 + (i * j) % 3) % 2; },
    [](int i, int j) { return ((i + j) % 2 + (i * j) % 3) % 2; },
};

Codewords lwqrReadCodewords(const Grid& grid, int version, int mask) {
    const std::vector<cv::Point> places = lwqrDataModules(version);
    Codewords codewords(places.size() / 8);
    for (size_t bit = 0; bit < codewords.size() * 8; ++bit) {
        const bool inverted = kMasks[mask](places[bit].y, places[bit].x) == 0;
        if (grid.isDark(places[bit]) != inverted)
            codewords[bit / 8] |= 0x80 >> (bit % 8);
    }
    return codewords;
}

// Codewords are dealt to the blocks in turn: first the data, whose odd remainder goes to the last blocks, then parity.
std::vector<Codewords> deinterleave(const Codewords& codewords, LwqrBlockLayout layout) {
    std::vector<Codewords> blocks(layout.blocks);
    auto next = codewords.begin();
    const auto deal = [&](int rounds, int firstBlock) {
        for (int round = 0; round < rounds; ++round) {
            for (int block = firstBlock; block < layout.blocks; ++block)
                blocks[block].push_back(*next++);
        }
    };
    const int total = static_cast<int>(codewords.size());
    deal(total / layout.blocks - layout.parityPerBlock, 0);
    deal(1, layout.blocks - total % layout.blocks);
    deal(layout.parityPerBlock, 0);
    return blocks;
}

// Appends the data of every block, repaired or not, and returns how many were beyond repair.
int lwqrCorrectBlocks(Codewords& data, const Codewords& codewords, LwqrBlockLayout layout) {
    int failed = 0;
    for (Codewords& block : deinterleave(codewords, layout)) {
        if (lwqrRsCorrect(block, layout.parityPerBlock) == kLwqrBeyondRepair)
            ++failed;
        data.insert(data.end(), block.begin(), block.end() - layout.parityPerBlock);
    }
    return failed;
}

}  // namespace

bool lwqrDecodeModules(LwqrCode& code, std::span<const uint8_t> modules, int n) {
    const int version = n > 0 ? lwqrVersionOfWidth(n) : 0;
    if (! lwqrIsVersion(version) || n != lwqrModulesAcross(version) || std::ssize(modules) < ptrdiff_t{n} * n)
        return false;
    const Grid grid{modules, n};
    const std::optional<Format> format = lwqrReadFormat(grid);
    if (! format)
        return false;

    Codewords data;
    const Codewords codewords = lwqrReadCodewords(grid, version, format->mask);
    code.failedBlocks = lwqrCorrectBlocks(data, codewords, lwqrBlockLayout(version, format->level));
    code.data = lwqrParseSegments(data, version);
    code.ecLevel = format->level;
    code.version = version;
    code.mask = format->mask;
    return code.failedBlocks == 0;
}
