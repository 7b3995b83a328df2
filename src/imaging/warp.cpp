#include "imaging/warp.h"

#include <immintrin.h>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/vector_clones.h"

namespace {

// OpenCV's fixed point: places in 1024ths of a pixel, rounded to weights in 32nds.
constexpr int kPlaceBits = 10;
constexpr int kWeightBits = 5;
constexpr int kPixel = 1 << kPlaceBits;
constexpr int kWholeWeight = 1 << kWeightBits;
constexpr int kPlaceRounding = kPixel / kWholeWeight / 2;

// Pixels. Under a slight map, a stretch of the result comes from one stretch of two rows of the source.
constexpr int kStretch = 32;
constexpr double kMaxDriftPerPixel = 0.15;
constexpr double kMaxRowPitch = 2;  // this and the next keep places within an int
constexpr int kMaxExtent = 30000;

std::uint16_t weightOf(std::uint16_t place) {
    return (place >> (kPlaceBits - kWeightBits)) % kWholeWeight;
}

uchar blend(uchar topLeft, uchar topRight, uchar bottomLeft, uchar bottomRight, std::uint16_t x, std::uint16_t y) {
    const std::uint16_t right = weightOf(x);
    const std::uint16_t left = kWholeWeight - right;
    const std::uint16_t lower = weightOf(y);
    const std::uint16_t upper = kWholeWeight - lower;
    const std::uint16_t top = topLeft * left + topRight * right;
    const std::uint16_t bottom = bottomLeft * left + bottomRight * right;
    return static_cast<uchar>((top * upper + bottom * lower + kPixel / 2) >> kPlaceBits);
}

// Where the processor has 32-byte vectors, 32 values of one channel or of interleaved ones at a time, by blend's
// arithmetic: each pair of neighbours across meets its pair of weights in one multiplication and sum of bytes, then
// each pair down in one of words, whose sums of up to 18 bits fit 32. Values and weights unpacked in pairs keep the
// order of the first and the second eight of each sixteen, and packing puts them back.
constexpr int kWideValues = 32;

using Wide = __m256i;

[[gnu::target("avx2")]] Wide loadWide(const void* at) {
    return _mm256_loadu_si256(static_cast<const Wide*>(at));
}

[[gnu::target("avx2")]] Wide wordWeights(const std::uint16_t* drift, std::int16_t start) {
    const Wide places = _mm256_add_epi16(loadWide(drift), _mm256_set1_epi16(start));
    return _mm256_and_si256(_mm256_srli_epi16(places, kPlaceBits - kWeightBits), _mm256_set1_epi16(kWholeWeight - 1));
}

struct WidePair {
    Wide firstEights;
    Wide secondEights;
};

[[gnu::target("avx2")]] WidePair inUnpackingOrder(Wide first, Wide second) {
    return {_mm256_permute2x128_si256(first, second, 0x20), _mm256_permute2x128_si256(first, second, 0x31)};
}

// Of 32 values, the weights of their neighbours to the right or below, in words.
[[gnu::target("avx2")]] WidePair weightsOfNeighbours(const std::uint16_t* drift, std::int16_t start) {
    return inUnpackingOrder(wordWeights(drift, start), wordWeights(drift + kWideValues / 2, start));
}

// (whole - weight, weight) in the low and high byte of each word.
[[gnu::target("avx2")]] Wide bytePairs(Wide weights) {
    constexpr int kByteApart = 255;  // adds 256 times the weight and takes one away from the whole
    return _mm256_add_epi16(_mm256_mullo_epi16(weights, _mm256_set1_epi16(kByteApart)),
                            _mm256_set1_epi16(kWholeWeight));
}

// Of 32 values, the weight pairs of each and its neighbour across.
[[gnu::target("avx2")]] WidePair weightsAcross(const std::uint16_t* drift, std::int16_t start) {
    const WidePair weights = weightsOfNeighbours(drift, start);
    return {bytePairs(weights.firstEights), bytePairs(weights.secondEights)};
}

[[gnu::target("avx2")]] WidePair blendedAcross(const uchar* left, int apart, const WidePair& weights) {
    const Wide lefts = loadWide(left);
    const Wide rights = loadWide(left + apart);
    return {_mm256_maddubs_epi16(_mm256_unpacklo_epi8(lefts, rights), weights.firstEights),
            _mm256_maddubs_epi16(_mm256_unpackhi_epi8(lefts, rights), weights.secondEights)};
}

[[gnu::target("avx2")]] Wide rounded(Wide sums) {
    return _mm256_srai_epi32(_mm256_add_epi32(sums, _mm256_set1_epi32(kPixel / 2)), kPlaceBits);
}

[[gnu::target("avx2")]] Wide blendedDown(Wide top, Wide bottom, Wide lower) {
    const Wide upper = _mm256_sub_epi16(_mm256_set1_epi16(kWholeWeight), lower);
    const Wide first = _mm256_madd_epi16(_mm256_unpacklo_epi16(top, bottom), _mm256_unpacklo_epi16(upper, lower));
    const Wide second = _mm256_madd_epi16(_mm256_unpackhi_epi16(top, bottom), _mm256_unpackhi_epi16(upper, lower));
    return _mm256_packs_epi32(rounded(first), rounded(second));
}

// `apart` is the step from a value to its right neighbour, in bytes.
[[gnu::target("avx2")]] void blendWide(const uchar* top, const uchar* bottom, int apart, const std::uint16_t* driftX,
                                       const std::uint16_t* driftY, cv::Point start, uchar* out) {
    const WidePair across = weightsAcross(driftX, static_cast<std::int16_t>(start.x));
    const WidePair down = weightsOfNeighbours(driftY, static_cast<std::int16_t>(start.y));
    const WidePair upperRow = blendedAcross(top, apart, across);
    const WidePair lowerRow = blendedAcross(bottom, apart, across);
    const Wide first = blendedDown(upperRow.firstEights, lowerRow.firstEights, down.firstEights);
    const Wide second = blendedDown(upperRow.secondEights, lowerRow.secondEights, down.secondEights);
    _mm256_storeu_si256(reinterpret_cast<Wide*>(out), _mm256_packus_epi16(first, second));
}

// The rows of such a result are made from right to left, so that the source is still read forwards.
bool isUpsideDown(const cv::Matx23d& back) {
    return back(0, 0) < 0;
}

// Along one axis of the source: how far each pixel of a row lies from where a plain shift would take it.
struct Drift {
    Drift(const cv::Matx23d& back, int axis, int width, int channels) {
        for (int x = 0; x < width + kStretch; ++x) {
            const int column = isUpsideDown(back) ? width - 1 - x : x;
            ofPixel.push_back(cvRound(back(axis, 0) * column * kPixel) - (axis == 0 ? x * kPixel : 0));
            ofValue.insert(ofValue.end(), channels, static_cast<std::uint16_t>(ofPixel.back()));
        }
    }

    std::vector<int> ofPixel;
    std::vector<std::uint16_t> ofValue;  // the low bits, once for each channel
};

template <int kChannels>
class SlightWarp {
public:
    SlightWarp(const cv::Mat& src, const cv::Matx23d& back, int width, const cv::Scalar& border)
        : src_(src),
          back_(back),
          border_(border),
          width_(width),
          x_(back, 0, width, kChannels),
          y_(back, 1, width, kChannels) {}

    void into(cv::Mat& dst) const {
        std::vector<uchar> spare(x_.ofValue.size());
        for (int y = 0; y < dst.rows; ++y) {
            const bool roomAfter = isRoomAfter(dst, y);
            intoRow(y, roomAfter ? dst.ptr(y) : spare.data());
            if (! roomAfter)
                std::copy_n(spare.data(), dst.cols * kChannels, dst.ptr(y));
        }
        if (isUpsideDown(back_))
            cv::flip(dst, dst, 1);
    }

private:
    // The last stretch of a row may reach past its end by less than a stretch, into rows made after it.
    static bool isRoomAfter(const cv::Mat& dst, int y) {
        return dst.isContinuous() && static_cast<std::int64_t>(dst.rows - 1 - y) * dst.cols >= kStretch;
    }

    void intoRow(int y, uchar* out) const {
        const cv::Rect stretchStarts(0, 0, src_.cols - kStretch, src_.rows - 1);
        const cv::Point start(startOf(0, y), startOf(1, y));
        for (int x = 0; x < width_;) {
            const cv::Point shift = shiftAt(start, x);
            const int first = firstOfStretchHolding(start, x, shift);
            if (stretchStarts.contains({first + shift.x, shift.y})) {
                blendStretch(start, first, {first + shift.x, shift.y}, out + first * kChannels);
                x = std::max(x + 1, first + pixelsShiftedAlike(start, first, shift));
            } else {
                blendAtEdge(start, x, {x + shift.x, shift.y}, out + x * kChannels);
                ++x;
            }
        }
    }

    int startOf(int axis, int y) const {
        return cvRound((back_(axis, 1) * y + back_(axis, 2)) * kPixel) + kPlaceRounding;
    }

    cv::Point shiftAt(cv::Point start, int x) const {
        return {(start.x + x_.ofPixel[x]) >> kPlaceBits, (start.y + y_.ofPixel[x]) >> kPlaceBits};
    }

    // Where a stretch from x would reach past the source's right side, the one that ends at its last column but one
    // serves as well if its first pixel is shifted alike: it does some pixels again, as they were.
    int firstOfStretchHolding(cv::Point start, int x, cv::Point shift) const {
        const int past = x + shift.x - (src_.cols - kStretch - 1);
        if (past <= 0)
            return x;
        const int first = x - past;
        return past < kStretch && first >= 0 && shiftAt(start, first) == shift ? first : x;
    }

    // Drift never turns back, so these are the first of the stretch. The rest are done again by the next one.
    int pixelsShiftedAlike(cv::Point start, int x, cv::Point shift) const {
        if (shiftAt(start, x + kStretch - 1) == shift)
            return kStretch;
        int count = 0;
#pragma GCC unroll 1
        for (int k = 0; k < kStretch; ++k) {
            const cv::Point change = shiftAt(start, x + k) - shift;
            count += (change.x | change.y) == 0 ? 1 : 0;
        }
        return count;
    }

    void blendStretch(cv::Point start, int x, cv::Point from, uchar* __restrict out) const {
        const uchar* top = src_.ptr(from.y) + from.x * kChannels;
        const uchar* bottom = top + src_.step[0];
        const std::uint16_t* driftX = &x_.ofValue[x * kChannels];
        const std::uint16_t* driftY = &y_.ofValue[x * kChannels];
        if (wide_) {
            for (int i = 0; i < kStretch * kChannels; i += kWideValues)
                blendWide(top + i, bottom + i, kChannels, driftX + i, driftY + i, start, out + i);
            return;
        }
#pragma GCC unroll 1
        for (int i = 0; i < kStretch * kChannels; ++i)
            out[i] = blend(top[i], top[i + kChannels], bottom[i], bottom[i + kChannels], start.x + driftX[i],
                           start.y + driftY[i]);
    }

    void blendAtEdge(cv::Point start, int x, cv::Point from, uchar* out) const {
        const auto pixel = [&](int right, int down) {
            const cv::Point at = from + cv::Point(right, down);
            return cv::Rect(0, 0, src_.cols, src_.rows).contains(at) ? src_.ptr(at.y) + at.x * kChannels : border_.val;
        };
        const uchar* corners[] = {pixel(0, 0), pixel(1, 0), pixel(0, 1), pixel(1, 1)};
        for (int c = 0; c < kChannels; ++c)
            out[c] = blend(corners[0][c], corners[1][c], corners[2][c], corners[3][c], start.x + x_.ofPixel[x],
                           start.y + y_.ofPixel[x]);
    }

    const bool wide_ = lwHasWideVectors();
    const cv::Mat& src_;
    cv::Matx23d back_;
    cv::Vec4b border_;
    int width_;
    Drift x_;
    Drift y_;
};

bool isSlight(const cv::Matx23d& back, cv::Size src, cv::Size dst) {
    const double driftPerPixel = std::abs(std::abs(back(0, 0)) - 1) + std::abs(back(1, 0));
    return driftPerPixel < kMaxDriftPerPixel && std::abs(back(0, 1)) + std::abs(back(1, 1)) < kMaxRowPitch &&
           std::abs(back(0, 2)) + std::abs(back(1, 2)) < kMaxExtent &&
           std::max({src.width, src.height, dst.width, dst.height}) < kMaxExtent;
}

}  // namespace

LW_VECTOR_CLONES void lwcvWarpAffine(const cv::Mat& src, cv::Mat& dst, const cv::Mat& map, cv::Size size,
                                     const cv::Scalar& borderColor) {
    cv::Matx23d back;
    cv::invertAffineTransform(map, back);
    const bool usualType = src.type() == CV_8UC1 || src.type() == CV_8UC3;
    if (! usualType || src.datastart == dst.datastart || ! isSlight(back, src.size(), size)) {
        cv::warpAffine(src, dst, map, size, cv::INTER_LINEAR, cv::BORDER_CONSTANT, borderColor);
        return;
    }
    dst.create(size, src.type());
    if (src.channels() == 1)
        SlightWarp<1>(src, back, size.width, borderColor).into(dst);
    else
        SlightWarp<3>(src, back, size.width, borderColor).into(dst);
}
