#include "imaging/qr/qr_layout.h"

#include <opencv2/core.hpp>

namespace {

constexpr int kTimingLine = 6;  // row and column of the timing patterns
constexpr int kAlignmentModules = 5;
constexpr int kFirstVersionWithVersionInfo = 7;

// One row for each LWQR_EC_LEVEL, one entry for each version.
using LevelTable = std::array<std::array<uint8_t, kLwqrMaxVersion>, 4>;

// clang-format off
constexpr LevelTable kBlocks = {{
    { 1,  1,  1,  2,  2,  4,  4,  4,  5,  5,  5,  8,  9,  9, 10, 10, 11, 13, 14, 16,
     17, 17, 18, 20, 21, 23, 25, 26, 28, 29, 31, 33, 35, 37, 38, 40, 43, 45, 47, 49},
    { 1,  1,  1,  1,  1,  2,  2,  2,  2,  4,  4,  4,  4,  4,  6,  6,  6,  6,  7,  8,
      8,  9,  9, 10, 12, 12, 12, 13, 14, 15, 16, 17, 18, 19, 19, 20, 21, 22, 24, 25},
    { 1,  1,  2,  4,  4,  4,  5,  6,  8,  8, 11, 11, 16, 16, 18, 16, 19, 21, 25, 25,
     25, 34, 30, 32, 35, 37, 40, 42, 45, 48, 51, 54, 57, 60, 63, 66, 70, 74, 77, 81},
    { 1,  1,  2,  2,  4,  4,  6,  6,  8,  8,  8, 10, 12, 16, 12, 17, 16, 18, 21, 20,
     23, 23, 25, 27, 29, 34, 34, 35, 38, 40, 43, 45, 48, 51, 53, 56, 59, 62, 65, 68},
}};

constexpr LevelTable kParityPerBlock = {{
    {10, 16, 26, 18, 24, 16, 18, 22, 22, 26, 30, 22, 22, 24, 24, 28, 28, 26, 26, 26,
     26, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28},
    { 7, 10, 15, 20, 26, 18, 20, 24, 30, 18, 20, 24, 26, 30, 22, 24, 28, 30, 28, 28,
     28, 28, 30, 30, 26, 28, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30},
    {17, 28, 22, 16, 22, 28, 26, 26, 24, 28, 24, 28, 22, 24, 24, 30, 28, 28, 26, 28,
     30, 24, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30},
    {13, 22, 18, 26, 18, 24, 18, 22, 20, 24, 28, 26, 24, 20, 30, 24, 28, 28, 26, 30,
     28, 30, 30, 30, 30, 28, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30},
}};
// clang-format on

// The rows, and equally the columns, on which alignment patterns are centred: evenly spaced from the far side.
std::vector<int> alignmentLines(int version) {
    if (version == 1)
        return {};
    const int count = version / 7 + 2;
    const int spacing = (version * 8 + count * 3 + 5) / (count * 4 - 4) * 2;
    std::vector<int> lines = {kTimingLine};
    for (int i = count - 2; i >= 0; --i)
        lines.push_back(lwqrModulesAcross(version) - 1 - kTimingLine - i * spacing);
    return lines;
}

// Non-zero where a module is anything but data. The layout is symmetric about the main diagonal.
cv::Mat1b reservedModules(int version) {
    const int n = lwqrModulesAcross(version);
    cv::Mat1b reserved(n, n, uint8_t{0});
    const auto reserve = [&](cv::Rect area) {
        reserved(area) = 1;
        reserved(cv::Rect(area.y, area.x, area.height, area.width)) = 1;
    };
    // The finders, each with its separator and its share of the format information.
    reserve({0, 0, 9, 9});
    reserve({n - 8, 0, 8, 9});
    const std::vector<int> lines = alignmentLines(version);
    for (const int y : lines) {
        for (const int x : lines) {
            if (x >= y && reserved(y, x) == 0)
                reserve({x - kAlignmentModules / 2, y - kAlignmentModules / 2, kAlignmentModules, kAlignmentModules});
        }
    }
    reserve({0, kTimingLine, n, 1});
    if (version >= kFirstVersionWithVersionInfo)
        reserve({n - 11, 0, 3, 6});
    return reserved;
}

}  // namespace

// Data snakes up and down in lanes two modules wide, from the right edge to the left.
std::vector<cv::Point> lwqrDataModules(int version) {
    const cv::Mat1b reserved = reservedModules(version);
    const int n = reserved.rows;
    std::vector<cv::Point> modules;
    bool upwards = true;
    for (int right = n - 1; right > 0; right -= 2, upwards = ! upwards) {
        if (right == kTimingLine)
            --right;
        for (int step = 0; step < 2 * n; ++step) {
            const cv::Point place(right - step % 2, upwards ? n - 1 - step / 2 : step / 2);
            if (reserved(place) == 0)
                modules.push_back(place);
        }
    }
    return modules;
}

LwqrBlockLayout lwqrBlockLayout(int version, LWQR_EC_LEVEL level) {
    return {kBlocks.at(level).at(version - 1), kParityPerBlock.at(level).at(version - 1)};
}
