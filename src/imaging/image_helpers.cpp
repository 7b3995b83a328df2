#include "imaging/image_helpers.h"

#include <immintrin.h>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <array>
#include <bit>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <numeric>
#include <utility>

#include "foundation/check.h"
#include "imaging/warp.h"
#include "platform/vector_clones.h"

namespace {

// Grey levels.
constexpr int kWhite = 255;
constexpr int kPalestInk = 59;
constexpr int kMinInkToPaper = 80;

using Histogram = LwcvHistogram;

int inkLevel(const Histogram& histogram, int darkPixels) {
    int sum = 0;
    for (int level = 0; level <= kPalestInk; ++level) {
        sum += histogram[level];
        if (sum > darkPixels)
            return level;
    }
    const auto first = histogram.begin();
    return static_cast<int>(std::max_element(first, first + kPalestInk + 1) - first);
}

// Grey levels. Print lies this far below its paper and more, at the middle of what is darker than the paper by a
// little: black print a hundred levels and more, red some 75, print in a pale colour half that.
constexpr int kFaintPrint = 60;

struct PrintLevels {
    int paper = kWhite;
    int contrast = kWhite;  // as far as any where nothing is printed
};

// The paper is a rank among the page's levels, and what lies a little below it is print or pencil. Pencil is too
// little of a page to move the middle of that much.
PrintLevels printOf(const cv::Mat& gray) {
    constexpr double kPaperRank = 0.95;
    constexpr int kNotPaper = 20;
    QV_ASSERT(gray.type() == CV_8UC1);
    const Histogram histogram = lwcvHistogram(gray);
    PrintLevels print;
    print.paper = lwcvLevelAtRank(histogram, static_cast<std::int64_t>(kPaperRank * static_cast<double>(gray.total())));
    const int inkAtMost = print.paper - kNotPaper;
    if (inkAtMost < 0)
        return print;
    const std::int64_t ink = std::accumulate(histogram.begin(), histogram.begin() + inkAtMost + 1, std::int64_t{0});
    if (ink > 0)
        print.contrast = print.paper - lwcvLevelAtRank(histogram, ink / 2);
    return print;
}

int paperLevel(const Histogram& histogram, int ink) {
    int peak = ink + kMinInkToPaper;
    int peakCount = 0;
    for (int level = peak; level < kWhite; ++level) {
        const int count = histogram[level - 1] + histogram[level] + histogram[level + 1];
        if (count > peakCount) {
            peak = level;
            peakCount = count;
        }
    }
    return peak;
}

// How many source pixels along each axis make one pixel of the cut, where bilinear sampling alone would pass some of
// them by: a whole number from about two on, and the share itself from kLeastReduced to there. A scan of 150 dpi cut
// to a page of 100 is then averaged as finely as one of 200 or 300, and reads alike.
double reductionOf(cv::Size2d source, cv::Size cut) {
    constexpr double kSlack = 0.2;  // a sheet comes out of the scanner a little smaller or larger
    constexpr double kLeastReduced = 1.25;
    const double share = std::min(source.width / cut.width, source.height / cut.height);
    if (share + kSlack >= 2)
        return cvFloor(share + kSlack);
    return share > kLeastReduced ? share : 1;
}

// The part of `img` around `rect`, with each square of `factor` pixels averaged into one: whole squares where the
// factor is whole, else the part by areas. `map` is changed to start from the result.
cv::Mat reducedAround(const cv::Mat& img, const cv::RotatedRect& rect, double factor, cv::Mat& map) {
    const int reach = cvCeil(factor);
    const cv::Point margin(reach, reach);
    const cv::Rect bounds = rect.boundingRect();
    const cv::Rect part = cv::Rect(bounds.tl() - margin, bounds.br() + 2 * margin) & cv::Rect({}, img.size());
    const cv::Size size(cvFloor(part.width / factor), cvFloor(part.height / factor));
    if (size.empty())
        return img;
    const bool whole = factor == std::floor(factor);
    const cv::Size covered = whole ? size * static_cast<int>(factor) : part.size();
    cv::Mat reduced;
    cv::resize(img({part.tl(), covered}), reduced, size, 0, 0, cv::INTER_AREA);
    const double across = static_cast<double>(covered.width) / size.width;
    const double down = static_cast<double>(covered.height) / size.height;
    map.col(2) += map.col(0) * (part.x + (across - 1) / 2) + map.col(1) * (part.y + (down - 1) / 2);
    map.col(0) *= across;
    map.col(1) *= down;
    return reduced;
}

// Paper is nearly all one level, and on a page from a 1-bit scan exactly one: a run of that many pixels of one level
// is counted at once.
constexpr int kRun = 32;
constexpr std::uint64_t kEveryByte = 0x0101010101010101;  // a level times this fills a word with it

bool isRunOfOneLevel(const uchar* pixels) {
    constexpr int kWords = kRun / sizeof(std::uint64_t);
    static_assert(kWords * sizeof(std::uint64_t) == kRun);
    std::array<std::uint64_t, kWords> words{};
    std::memcpy(words.data(), pixels, kRun);
    const std::uint64_t level = pixels[0] * kEveryByte;
    std::uint64_t differs = 0;
    for (const std::uint64_t word : words)
        differs |= word ^ level;
    return differs == 0;
}

// A pixel into each tally in turn.
template <std::size_t... kTally>
void countInTurn(std::array<Histogram, sizeof...(kTally)>& tallies, const uchar* pixels,
                 std::index_sequence<kTally...>) {
    (++tallies[kTally][pixels[kTally]], ...);
}

// A run with 32-byte vectors. Where it is not all one level, mostly it goes from one level to another, as from paper
// to a line: the pixels of its first level and of its last are counted at once, and the few others one by one. Where
// more are other, counting every pixel in turn costs less than going through them.
constexpr int kMostPixelsApart = 8;

[[gnu::target("avx2")]] std::uint32_t pixelsOfLevel(__m256i levels, uchar level) {
    return static_cast<std::uint32_t>(
        _mm256_movemask_epi8(_mm256_cmpeq_epi8(levels, _mm256_set1_epi8(static_cast<char>(level)))));
}

template <std::size_t kTallies>
[[gnu::target("avx2,popcnt,bmi")]] void countRunWide(std::array<Histogram, kTallies>& tallies, const uchar* pixels) {
    static_assert(kRun == sizeof(__m256i));
    const __m256i levels = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(pixels));
    const uchar first = pixels[0];
    const uchar last = pixels[kRun - 1];
    const std::uint32_t ofFirst = pixelsOfLevel(levels, first);
    const std::uint32_t ofLast = pixelsOfLevel(levels, last) & ~ofFirst;
    const std::uint32_t apart = ~(ofFirst | ofLast);
    if (std::popcount(apart) > kMostPixelsApart) {
        for (int x = 0; x < kRun; x += kTallies)
            countInTurn(tallies, pixels + x, std::make_index_sequence<kTallies>());
        return;
    }
    tallies[0][first] += std::popcount(ofFirst);
    tallies[kTallies - 1][last] += std::popcount(ofLast);
    for (std::uint32_t rest = apart; rest != 0; rest &= rest - 1) {
        const int x = std::countr_zero(rest);
        ++tallies[x % kTallies][pixels[x]];
    }
}

// Separate tallies keep successive increments of one level independent.
template <std::size_t kTallies>
Histogram talliedHistogram(const cv::Mat& gray) {
    std::array<Histogram, kTallies> tallies{};
    const auto countEach = [&](const uchar* pixels, int count) {
        int x = 0;
        for (; x + static_cast<int>(kTallies) <= count; x += kTallies)
            countInTurn(tallies, pixels + x, std::make_index_sequence<kTallies>());
        for (; x < count; ++x)
            ++tallies[x % kTallies][pixels[x]];
    };
    const bool wide = lwHasWideVectors();
    for (int y = 0; y < gray.rows; ++y) {
        const uchar* row = gray.ptr(y);
        int x = 0;
        for (; x + kRun <= gray.cols; x += kRun) {
            if (wide)
                countRunWide(tallies, row + x);
            else if (isRunOfOneLevel(row + x))
                tallies[0][row[x]] += kRun;
            else
                countEach(row + x, kRun);
        }
        countEach(row + x, gray.cols - x);
    }
    Histogram histogram = tallies[0];
    for (std::size_t tally = 1; tally < kTallies; ++tally) {
        for (int level = 0; level <= kWhite; ++level)
            histogram[level] += tallies[tally][level];
    }
    return histogram;
}

// A level less the ink, times the gain, as OpenCV's subtraction and then its conversion with a scale make it: the
// scale as a float, the product rounded to the nearest whole level, ties to even, and saturated.
uchar stretchedLevel(uchar level, uchar ink, float gain) {
    return cv::saturate_cast<uchar>(cvRound(static_cast<float>(std::max(level - ink, 0)) * gain));
}

// Eight levels of 32 bits, rounded as the processor's default mode does: to the nearest, ties to even.
[[gnu::target("avx2")]] __m256i scaled(__m256i levels, __m256 gains) {
    return _mm256_cvtps_epi32(_mm256_mul_ps(_mm256_cvtepi32_ps(levels), gains));
}

// Thirty-two levels at a time where the processor has 32-byte vectors; returns how many of the row it did.
[[gnu::target("avx2")]] int stretchWide(const uchar* src, uchar* dst, int width, uchar ink, float gain) {
    constexpr int kLevels = 32;
    const __m256i inks = _mm256_set1_epi8(static_cast<char>(ink));
    const __m256i zero = _mm256_setzero_si256();
    const __m256 gains = _mm256_set1_ps(gain);
    int x = 0;
    for (; x + kLevels <= width; x += kLevels) {
        const __m256i lessInk = _mm256_subs_epu8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + x)), inks);
        // Unpacked and packed again within each half of the register, so that every level keeps its place.
        const __m256i low = _mm256_unpacklo_epi8(lessInk, zero);
        const __m256i high = _mm256_unpackhi_epi8(lessInk, zero);
        const __m256i lowWords = _mm256_packs_epi32(scaled(_mm256_unpacklo_epi16(low, zero), gains),
                                                    scaled(_mm256_unpackhi_epi16(low, zero), gains));
        const __m256i highWords = _mm256_packs_epi32(scaled(_mm256_unpacklo_epi16(high, zero), gains),
                                                     scaled(_mm256_unpackhi_epi16(high, zero), gains));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + x), _mm256_packus_epi16(lowWords, highWords));
    }
    return x;
}

// `dst` may be `src`.
void stretched(const cv::Mat& src, cv::Mat& dst, uchar ink, float gain) {
    const bool wide = lwHasWideVectors();
    dst.create(src.size(), CV_8UC1);
    for (int y = 0; y < src.rows; ++y) {
        const uchar* from = src.ptr(y);
        uchar* to = dst.ptr(y);
        for (int x = wide ? stretchWide(from, to, src.cols, ink, gain) : 0; x < src.cols; ++x)
            to[x] = stretchedLevel(from[x], ink, gain);
    }
}

}  // namespace

void lwcvAlphaBlend(cv::Mat& dst, const cv::Mat& imgBack, double scale, const cv::Mat& imgFore) {
    QV_ASSERT(imgBack.type() == CV_8UC3 && imgFore.type() == CV_8UC4);
    QV_ASSERT(imgBack.size() == imgFore.size());
    dst.create(imgBack.size(), CV_8UC3);
    for (int y = 0; y < dst.rows; ++y) {
        const auto* back = imgBack.ptr<cv::Vec3b>(y);
        const auto* fore = imgFore.ptr<cv::Vec4b>(y);
        auto* out = dst.ptr<cv::Vec3b>(y);
        for (int x = 0; x < dst.cols; ++x) {
            const int alpha = cv::saturate_cast<uchar>(fore[x][3] * scale);
            for (int c = 0; c < 3; ++c) {
                const int mixed = fore[x][c] * alpha + back[x][c] * (kWhite - alpha);
                out[x][c] = static_cast<uchar>((mixed + kWhite / 2) / kWhite);
            }
        }
    }
}

bool lwcvToGray(const cv::Mat& src, cv::Mat& dst) {
    switch (src.type()) {
        case CV_8UC1: src.copyTo(dst); return true;
        case CV_8UC3: cv::cvtColor(src, dst, cv::COLOR_BGR2GRAY); return true;
        case CV_8UC4: cv::cvtColor(src, dst, cv::COLOR_BGRA2GRAY); return true;
        default: return false;
    }
}

LwcvHistogram lwcvHistogram(const cv::Mat& gray) {
    QV_ASSERT(gray.type() == CV_8UC1);
    // Pixels: below this, a clearing and a sum for each tally beyond two cost more than the tallies save.
    constexpr std::size_t kManyPixels = 4096;
    return gray.total() < kManyPixels ? talliedHistogram<2>(gray) : talliedHistogram<4>(gray);
}

int lwcvLevelAtRank(const LwcvHistogram& counts, std::int64_t rank) {
    std::int64_t sum = 0;
    for (int level = 0; level < kWhite; ++level) {
        sum += counts[level];
        if (sum > rank)
            return level;
    }
    return kWhite;
}

namespace {

// Each byte of a grey pixel but its last equals the next. Taken a block of pixels at a time against a fixed mask of
// those bytes, the compiler may compare many at once, which matters on a grey page, where every pixel is looked at.
constexpr int kBlockPixels = 16;
constexpr int kBlockBytes = 3 * kBlockPixels;

constexpr std::array<uchar, kBlockBytes> kButLastOfPixel = [] {
    std::array<uchar, kBlockBytes> mask{};
    for (int i = 0; i < kBlockBytes; ++i)
        mask[i] = i % 3 == 2 ? 0 : UCHAR_MAX;
    return mask;
}();

LW_VECTOR_CLONES bool isGreyRow(const uchar* __restrict row, int width) {
    const int bytes = 3 * width;
    uchar differs = 0;
    int x = 0;
    // The byte after a block's last pixel lies past the block, so the last block ends a byte short of the row.
    for (; x + kBlockBytes < bytes; x += kBlockBytes) {
        for (int i = 0; i < kBlockBytes; ++i)
            differs |= static_cast<uchar>((row[x + i] ^ row[x + i + 1]) & kButLastOfPixel[i]);
    }
    for (; x < bytes; x += 3)
        differs |= static_cast<uchar>((row[x] ^ row[x + 1]) | (row[x + 1] ^ row[x + 2]));
    return differs == 0;
}

}  // namespace

bool lwcvIsGreyAllOver(const cv::Mat& bgr) {
    QV_ASSERT(bgr.type() == CV_8UC3);
    for (int y = 0; y < bgr.rows; ++y) {
        if (! isGreyRow(bgr.ptr<uchar>(y), bgr.cols))
            return false;
    }
    return true;
}

cv::Mat lwcvOneBitBelow(const cv::Mat& gray, int level) {
    QV_ASSERT(gray.type() == CV_8UC1);
    cv::Mat oneBit;
    cv::threshold(gray, oneBit, level - 1, kWhite, cv::THRESH_BINARY);
    return oneBit;
}

int lwcvMedianLevel(const LwcvHistogram& counts) {
    const std::int64_t total = std::accumulate(counts.begin(), counts.end(), std::int64_t{0});
    return total == 0 ? 0 : lwcvLevelAtRank(counts, total / 2);
}

void lwcvStretchContrast(const cv::Mat& src, cv::Mat& dst, double darkRatio) {
    QV_ASSERT(src.type() == CV_8UC1);
    const Histogram histogram = lwcvHistogram(src);
    const int ink = inkLevel(histogram, cvRound(src.rows * darkRatio * src.cols));
    const double gain = static_cast<double>(kWhite) / (paperLevel(histogram, ink) - ink);
    if (gain > 1) {
        stretched(src, dst, static_cast<uchar>(ink), static_cast<float>(gain));
        return;
    }
    if (ink > 0)
        cv::subtract(src, cv::Scalar(ink), dst);
    else if (dst.data != src.data)
        src.copyTo(dst);
}

LwcvHistogram lwcvThinPrintDepths(const cv::Mat& gray) {
    // Pixels, of a page at 100 dpi: a closing of this side fills in lines and letters, not pencil marks; and grey
    // levels below what it fills in, less than which is no print at all.
    constexpr int kThinPrint = 5;
    constexpr int kLeastPrintDepth = 20;
    QV_ASSERT(! gray.empty() && gray.type() == CV_8UC1);
    cv::Mat closed;
    cv::morphologyEx(gray, closed, cv::MORPH_CLOSE, cv::Mat(kThinPrint, kThinPrint, CV_8UC1, cv::Scalar(1)));
    cv::Mat1b depth;
    cv::subtract(closed, gray, depth);
    Histogram depths = lwcvHistogram(depth);
    std::fill_n(depths.begin(), kLeastPrintDepth, 0);
    return depths;
}

cv::Mat lwcvDeepenFaintPrint(const cv::Mat& gray) {
    constexpr double kDeepPrint = 120;
    constexpr double kMostDeepening = 4;
    const PrintLevels print = printOf(gray);
    if (print.contrast >= kFaintPrint)
        return gray;
    const double gain = std::min(kMostDeepening, kDeepPrint / print.contrast);
    cv::Mat deepened;
    gray.convertTo(deepened, CV_8U, gain, print.paper * (1 - gain));
    return deepened;
}

cv::Mat lwcvUprightTransform(const cv::RotatedRect& rect, cv::Size2f size) {
    std::array<cv::Point2f, 4> corners;
    rect.points(corners.data());
    const std::array<cv::Point2f, 3> upright{{{0, size.height}, {0, 0}, {size.width, 0}}};
    return cv::getAffineTransform(corners.data(), upright.data());
}

void lwcvCropRotatedRect(const cv::Mat& img, const cv::RotatedRect& rect, cv::Mat& dst, cv::Size size,
                         const cv::Scalar& borderColor, cv::Mat* transform) {
    QV_ASSERT(! img.empty());
    QV_ASSERT(size.width > 0 && size.height > 0);
    cv::Mat map = lwcvUprightTransform(rect, size);
    if (transform)
        map.copyTo(*transform);
    // Bilinear sampling alone skips most pixels of a finer scan, and with them thin lines and a pencil's hatching.
    const double factor = reductionOf(rect.size, size);
    const cv::Mat source = factor > 1 ? reducedAround(img, rect, factor, map) : img;
    lwcvWarpAffine(source, dst, map, size, borderColor);
}

cv::Point2f lwcvTransformPoint(const cv::Mat& transform, cv::Point2f point) {
    QV_ASSERT(transform.type() == CV_64FC1 && transform.size() == cv::Size(3, 2));
    const auto apply = [&](int axis) {
        const auto* m = transform.ptr<double>(axis);
        return static_cast<float>(m[0] * point.x + m[1] * point.y + m[2]);
    };
    return {apply(0), apply(1)};
}

LwcvWidenedPart lwcvWidenedPart(const cv::Mat& part, cv::Size before, cv::Size after) {
    LwcvWidenedPart widened{part, before, after};
    if (! part.isSubmatrix())
        return widened;
    cv::Size whole;
    cv::Point offset;
    part.locateROI(whole, offset);
    const cv::Size lentBefore(std::min(offset.x, before.width), std::min(offset.y, before.height));
    const cv::Size lentAfter(std::min(whole.width - part.cols - offset.x, after.width),
                             std::min(whole.height - part.rows - offset.y, after.height));
    widened.view.adjustROI(lentBefore.height, lentAfter.height, lentBefore.width, lentAfter.width);
    widened.before -= lentBefore;
    widened.after -= lentAfter;
    return widened;
}

bool lwcvNonZeroBoundingRect(const cv::Mat& gray, cv::Rect& rect) {
    QV_ASSERT(! gray.empty());
    QV_ASSERT(gray.type() == CV_8UC1);
    std::vector<cv::Point> pixels;
    cv::findNonZero(gray, pixels);
    if (pixels.empty())
        return false;
    rect = cv::boundingRect(pixels);
    return true;
}

cv::Size lwcvTurnedSize(cv::Size size, int quarters) {
    return quarters % 2 == 0 ? size : cv::Size(size.height, size.width);
}

cv::Matx23d lwcvQuarterTurn(cv::Size size, int quarters) {
    const double w = size.width - 1;
    const double h = size.height - 1;
    switch (quarters) {
        case 1: return {0, 1, 0, -1, 0, w};
        case 2: return {-1, 0, w, 0, -1, h};
        case 3: return {0, -1, h, 1, 0, 0};
        default: return {1, 0, 0, 0, 1, 0};
    }
}
