#include "ocr/grids/line_contrast.h"

#include <opencv2/core.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "foundation/check.h"
#include "platform/vector_clones.h"

namespace {

// The taps are whole tenths, so ten times a response is a whole sum of grey levels, at most 2550 in size.
constexpr int kTenths = 10;
constexpr std::array kTapTenths{2, 2, 1, -1, -8, -1, 1, 2, 2};
constexpr int kTaps = static_cast<int>(kTapTenths.size());
constexpr int kReach = kTaps / 2;
constexpr std::array kTapValues = [] {
    std::array<float, kTaps> taps{};
    std::ranges::transform(kTapTenths, taps.begin(), [](int tenths) { return static_cast<float>(tenths) / kTenths; });
    return taps;
}();
static_assert(kTapValues[0] == 0.2F && kTapValues[3] == -0.1F && kTapValues[4] == -0.8F);

constexpr uchar kSet = 255;
constexpr uchar kUndecided = 1;

using Window = std::array<const uchar*, kTaps>;

// Where a place up to kReach before the start or beyond the end of `length` places is mirrored to, as filter2D mirrors
// it: first those before, then those beyond.
using Mirrored = std::array<int, 2 * kReach>;
Mirrored mirroredPlaces(int length) {
    Mirrored places{};
    for (int i = 1; i <= kReach; ++i) {
        places[i - 1] = cv::borderInterpolate(-i, length, cv::BORDER_DEFAULT);
        places[kReach + i - 1] = cv::borderInterpolate(length - 1 + i, length, cv::BORDER_DEFAULT);
    }
    return places;
}

// The rows that the filter across Y reads for row `y`.
Window windowRows(const cv::Mat1b& image, int y, const Mirrored& rows) {
    Window window{};
    for (int k = 0; k < kTaps; ++k) {
        const int row = y + k - kReach;
        window[k] = image[row < 0 ? rows[-row - 1] : row >= image.rows ? rows[kReach + row - image.rows] : row];
    }
    return window;
}

// Row `y` with kReach pixels before and after it.
void padRow(const cv::Mat1b& image, int y, const Mirrored& columns, std::vector<uchar>& padded) {
    std::copy_n(image[y], image.cols, &padded[kReach]);
    for (int i = 1; i <= kReach; ++i) {
        padded[kReach - i] = image(y, columns[i - 1]);
        padded[kReach + image.cols - 1 + i] = image(y, columns[kReach + i - 1]);
    }
}

// A rounded response lies within half a level of its exact value, so the difference of two rounded responses lies
// within a level of a tenth of their tenfold difference `d`. Only where |d| is less than kBandWidth above the band
// can the rounding decide.
int undecidedBand(int minContrast) {
    return kTenths * minContrast;
}
constexpr int kBandWidth = 2 * kTenths;

// Sets the pixels that the tenfold difference alone decides, and flags those it leaves undecided, if any.
LW_VECTOR_CLONES bool markRow(const Window& rows, const uchar* padded, uchar* __restrict horizontal,
                              uchar* __restrict vertical, uchar* __restrict undecided, int width, int band) {
    const uchar* __restrict r0 = rows[0];
    const uchar* __restrict r1 = rows[1];
    const uchar* __restrict r2 = rows[2];
    const uchar* __restrict r3 = rows[3];
    const uchar* __restrict r4 = rows[4];
    const uchar* __restrict r5 = rows[5];
    const uchar* __restrict r6 = rows[6];
    const uchar* __restrict r7 = rows[7];
    const uchar* __restrict r8 = rows[8];
    const uchar* __restrict p = padded;
    static_assert(kTapTenths == std::array{2, 2, 1, -1, -8, -1, 1, 2, 2}, "the sums below are written out");
    const auto least = static_cast<std::int16_t>(band);
    const auto sure = static_cast<std::int16_t>(band + kBandWidth);
    uchar any = 0;
    for (int x = 0; x < width; ++x) {
        // Below zero a response is level 0, as its tenfold sum clamped at zero rounds to.
        const auto across =
            static_cast<std::int16_t>(2 * (r0[x] + r1[x] + r7[x] + r8[x]) + r2[x] + r6[x] - r3[x] - r5[x] - 8 * r4[x]);
        const auto along = static_cast<std::int16_t>(2 * (p[x] + p[x + 1] + p[x + 7] + p[x + 8]) + p[x + 2] + p[x + 6] -
                                                     p[x + 3] - p[x + 5] - 8 * p[x + 4]);
        const auto d = static_cast<std::int16_t>(std::max<std::int16_t>(across, 0) - std::max<std::int16_t>(along, 0));
        const auto distance = static_cast<std::int16_t>(std::abs(d));
        horizontal[x] = d >= sure ? kSet : 0;
        vertical[x] = d <= -sure ? kSet : 0;
        undecided[x] = distance >= least && distance < sure ? kUndecided : 0;
        any |= undecided[x];
    }
    return any != 0;
}

// OpenCV's own float sum, which rounds a response that lies half way between two levels. Its filter fuses the
// multiplications with the additions where it runs its AVX2 code, and not elsewhere.
uchar filteredLevel(const std::array<uchar, kTaps>& values, bool fused) {
    float sum = values[0] * kTapValues[0];
    for (int k = 1; k < kTaps; ++k)
        sum = fused ? std::fma(static_cast<float>(values[k]), kTapValues[k], sum)
                    : sum + static_cast<float>(values[k]) * kTapValues[k];
    return cv::saturate_cast<uchar>(sum);
}

int level(const std::array<uchar, kTaps>& values, bool fused) {
    int tenfold = 0;
    for (int k = 0; k < kTaps; ++k)
        tenfold += kTapTenths[k] * values[k];
    const int halfUp = std::max(tenfold, 0) + kTenths / 2;
    const bool halfWay = halfUp % kTenths == 0;
    return halfWay ? filteredLevel(values, fused) : halfUp / kTenths;
}

// The pixels that markRow leaves undecided, by the rounded responses themselves.
void settleRow(const Window& rows, const std::vector<uchar>& padded, const std::vector<uchar>& undecided,
               uchar* horizontal, uchar* vertical, int minContrast, bool fused) {
    const uchar* const end = undecided.data() + undecided.size();
    const uchar* next = undecided.data();
    while ((next = static_cast<const uchar*>(std::memchr(next, kUndecided, end - next))) != nullptr) {
        const auto x = static_cast<int>(next++ - undecided.data());
        std::array<uchar, kTaps> across{};
        std::array<uchar, kTaps> along{};
        for (int k = 0; k < kTaps; ++k) {
            across[k] = rows[k][x];
            along[k] = padded[x + k];
        }
        const int levels = level(across, fused) - level(along, fused);
        horizontal[x] = levels > minContrast ? kSet : 0;
        vertical[x] = -levels > minContrast ? kSet : 0;
    }
}

}  // namespace

QvLineContrast qvLineContrast(const cv::Mat1b& alongX, const cv::Mat1b& alongY, int minContrast) {
    QV_ASSERT(alongX.size() == alongY.size());
    QV_ASSERT(minContrast >= 0);
    const bool fused = cv::checkHardwareSupport(CV_CPU_AVX2);
    const int band = undecidedBand(minContrast);
    QvLineContrast contrast{cv::Mat1b(alongX.size()), cv::Mat1b(alongX.size())};
    std::vector<uchar> padded(alongY.cols + 2 * kReach);
    std::vector<uchar> undecided(alongX.cols);
    const Mirrored rowsOutside = mirroredPlaces(alongX.rows);
    const Mirrored columnsOutside = mirroredPlaces(alongY.cols);
    for (int y = 0; y < alongX.rows; ++y) {
        const Window rows = windowRows(alongX, y, rowsOutside);
        padRow(alongY, y, columnsOutside, padded);
        uchar* horizontal = contrast.horizontal[y];
        uchar* vertical = contrast.vertical[y];
        if (markRow(rows, padded.data(), horizontal, vertical, undecided.data(), alongX.cols, band))
            settleRow(rows, padded, undecided, horizontal, vertical, minContrast, fused);
    }
    return contrast;
}

std::span<const float> qvLineTaps() {
    return kTapValues;
}
