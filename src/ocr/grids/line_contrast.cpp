#include "ocr/grids/line_contrast.h"

#include <opencv2/core.hpp>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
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

// A block of a row is read as words of two pixels: the even pixels are the low bytes, the odd ones the high bytes,
// so that each half becomes lanes of 16 bits without moving a byte across lanes. A block is as wide as the
// processor's vectors, since every lane costs the same.
struct NarrowLanes {
    using Words = std::uint16_t __attribute__((vector_size(16)));
    using Levels = std::int16_t __attribute__((vector_size(16)));
    static constexpr int kBlock = sizeof(Words);
};

struct WideLanes {
    using Words = std::uint16_t __attribute__((vector_size(32)));
    using Levels = std::int16_t __attribute__((vector_size(32)));
    static constexpr int kBlock = sizeof(Words);
};

static_assert(std::endian::native == std::endian::little, "the first pixel of a word is its low byte");

// Wide lanes are only ever handled within the function made for the processors that have them, into which all of
// the functions below are inlined; so none hands them over in a call, which is what the compiler warns of.
#pragma GCC diagnostic ignored "-Wpsabi"

template <typename L>
struct Halves {
    typename L::Levels even;
    typename L::Levels odd;
};

template <typename L>
Halves<L> halvesAt(const uchar* pixels) {
    typename L::Words words;
    std::memcpy(&words, pixels, sizeof words);
    return {reinterpret_cast<typename L::Levels>(words & 0xFF), reinterpret_cast<typename L::Levels>(words >> 8)};
}

// Where a lane of a mask is all ones, `value` is written for its pixel, and 0 elsewhere.
template <typename L>
void store(uchar* pixels, const Halves<L>& mask, uchar value) {
    using Words = typename L::Words;
    const Words words =
        (reinterpret_cast<Words>(mask.even) & value) | ((reinterpret_cast<Words>(mask.odd) & value) << 8);
    std::memcpy(pixels, &words, sizeof words);
}

// The nine samples under the filter, each of them split into its halves.
template <typename L>
struct Samples {
    std::array<typename L::Levels, kTaps> even;
    std::array<typename L::Levels, kTaps> odd;

    void set(int k, const Halves<L>& halves) {
        even[k] = halves.even;
        odd[k] = halves.odd;
    }
};

template <typename L>
Samples<L> acrossAt(const Window& rows, int x) {
    Samples<L> samples;
    for (int k = 0; k < kTaps; ++k)
        samples.set(k, halvesAt<L>(rows[k] + x));
    return samples;
}

template <typename L>
Samples<L> alongAt(const uchar* padded, int x) {
    Samples<L> samples;
    for (int k = 0; k < kTaps; ++k)
        samples.set(k, halvesAt<L>(padded + x + k));
    return samples;
}

// The tenfold response of the line filter.
template <typename Levels>
Levels tenfold(const std::array<Levels, kTaps>& p) {
    static_assert(kTapTenths == std::array{2, 2, 1, -1, -8, -1, 1, 2, 2}, "the sum below is written out");
    return 2 * (p[0] + p[1] + p[7] + p[8]) + p[2] + p[6] - p[3] - p[5] - 8 * p[4];
}

template <typename L>
struct Band {
    typename L::Levels least;
    typename L::Levels sure;
};

template <typename L>
struct Marks {
    typename L::Levels horizontal;
    typename L::Levels vertical;
    typename L::Levels undecided;
};

// Below zero a response is level 0, as its tenfold sum clamped at zero rounds to.
template <typename L>
Marks<L> marks(const typename L::Levels& across, const typename L::Levels& along, const Band<L>& band) {
    const typename L::Levels zero{};
    const typename L::Levels d = (across > zero ? across : zero) - (along > zero ? along : zero);
    const typename L::Levels distance = d < zero ? -d : d;
    return {d >= band.sure, d <= -band.sure, (distance >= band.least) & (distance < band.sure)};
}

// Marks the block from `x` on; the lanes that the difference leaves undecided are returned set.
template <typename L>
typename L::Levels markBlock(const Window& rows, const uchar* padded, int x, uchar* horizontal, uchar* vertical,
                             uchar* undecided, const Band<L>& band) {
    const Samples<L> across = acrossAt<L>(rows, x);
    const Samples<L> along = alongAt<L>(padded, x);
    const Marks<L> even = marks<L>(tenfold(across.even), tenfold(along.even), band);
    const Marks<L> odd = marks<L>(tenfold(across.odd), tenfold(along.odd), band);
    store<L>(horizontal + x, {even.horizontal, odd.horizontal}, kSet);
    store<L>(vertical + x, {even.vertical, odd.vertical}, kSet);
    store<L>(undecided + x, {even.undecided, odd.undecided}, kUndecided);
    return even.undecided | odd.undecided;
}

template <typename Levels>
bool anySet(const Levels& lanes) {
    std::array<std::uint64_t, sizeof(Levels) / sizeof(std::uint64_t)> words{};
    std::memcpy(words.data(), &lanes, sizeof lanes);
    return std::ranges::any_of(words, [](std::uint64_t word) { return word != 0; });
}

// The pixels of a row narrower than a block, marked within copies a block wide.
template <typename L>
bool markTail(const Window& rows, const uchar* padded, int x, uchar* horizontal, uchar* vertical, uchar* undecided,
              int width, const Band<L>& band) {
    const int count = width - x;
    std::array<std::array<uchar, L::kBlock>, kTaps> rowCopies{};
    Window copies{};
    for (int k = 0; k < kTaps; ++k) {
        std::copy_n(rows[k] + x, count, rowCopies[k].data());
        copies[k] = rowCopies[k].data();
    }
    std::array<uchar, L::kBlock + kTaps - 1> paddedCopy{};
    std::copy_n(padded + x, count + kTaps - 1, paddedCopy.data());
    std::array<uchar, L::kBlock> h{};
    std::array<uchar, L::kBlock> v{};
    std::array<uchar, L::kBlock> u{};
    markBlock<L>(copies, paddedCopy.data(), 0, h.data(), v.data(), u.data(), band);
    std::copy_n(h.data(), count, horizontal + x);
    std::copy_n(v.data(), count, vertical + x);
    std::copy_n(u.data(), count, undecided + x);
    return std::ranges::find(u.begin(), u.begin() + count, kUndecided) != u.begin() + count;
}

// Sets the pixels that the tenfold difference alone decides, and flags those it leaves undecided, if any.
template <typename L>
bool markRowIn(const Window& window, const uchar* padded, uchar* horizontal, uchar* vertical, uchar* undecided,
               int width, int band) {
    using Levels = typename L::Levels;
    // A copy, which no store through the rows' bytes can change.
    const Window rows = window;
    const Band<L> lanes{Levels{} + static_cast<std::int16_t>(band),
                        Levels{} + static_cast<std::int16_t>(band + kBandWidth)};
    Levels any{};
    int x = 0;
    for (; x + L::kBlock <= width; x += L::kBlock)
        any |= markBlock<L>(rows, padded, x, horizontal, vertical, undecided, lanes);
    if (x == width)
        return anySet(any);
    // Each pixel is marked by its own samples alone, so a last block that overlaps the one before marks the pixels
    // they share the same again.
    if (x >= L::kBlock) {
        any |= markBlock<L>(rows, padded, width - L::kBlock, horizontal, vertical, undecided, lanes);
        return anySet(any);
    }
    return markTail<L>(rows, padded, x, horizontal, vertical, undecided, width, lanes) || anySet(any);
}

[[gnu::target("avx2"), gnu::flatten]] bool markRowInWideLanes(const Window& rows, const uchar* padded,
                                                              uchar* horizontal, uchar* vertical, uchar* undecided,
                                                              int width, int band) {
    return markRowIn<WideLanes>(rows, padded, horizontal, vertical, undecided, width, band);
}

[[gnu::flatten]] bool markRowInNarrowLanes(const Window& rows, const uchar* padded, uchar* horizontal, uchar* vertical,
                                           uchar* undecided, int width, int band) {
    return markRowIn<NarrowLanes>(rows, padded, horizontal, vertical, undecided, width, band);
}

using MarkRow = bool (*)(const Window&, const uchar*, uchar*, uchar*, uchar*, int, int);

MarkRow markRowForThisProcessor() {
    return lwHasWideVectors() ? markRowInWideLanes : markRowInNarrowLanes;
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

void qvLineContrastRows(const cv::Mat1b& alongX, const cv::Mat1b& alongY, int minContrast,
                        const QvLineContrastRow& take) {
    QV_ASSERT(alongX.size() == alongY.size());
    QV_ASSERT(minContrast >= 0);
    const bool fused = cv::checkHardwareSupport(CV_CPU_AVX2);
    const MarkRow markRow = markRowForThisProcessor();
    const int band = undecidedBand(minContrast);
    std::vector<uchar> horizontal(alongX.cols);
    std::vector<uchar> vertical(alongX.cols);
    std::vector<uchar> padded(alongY.cols + 2 * kReach);
    std::vector<uchar> undecided(alongX.cols);
    const Mirrored rowsOutside = mirroredPlaces(alongX.rows);
    const Mirrored columnsOutside = mirroredPlaces(alongY.cols);
    for (int y = 0; y < alongX.rows; ++y) {
        const Window rows = windowRows(alongX, y, rowsOutside);
        padRow(alongY, y, columnsOutside, padded);
        if (markRow(rows, padded.data(), horizontal.data(), vertical.data(), undecided.data(), alongX.cols, band))
            settleRow(rows, padded, undecided, horizontal.data(), vertical.data(), minContrast, fused);
        take(y, horizontal.data(), vertical.data());
    }
}

std::span<const float> qvLineTaps() {
    return kTapValues;
}
