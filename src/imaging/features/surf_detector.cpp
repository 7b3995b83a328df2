#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <optional>

#include "imaging/features/surf.h"
#include "platform/vector_clones.h"

namespace {

constexpr int kOctaves = 4;
constexpr int kLayersPerOctave = 2;

// Makes up for the box filters' poor likeness to Gaussian derivatives: 0.9 squared.
constexpr float kMixedTermWeight = 0.81F;

// The determinant of the Hessian, sampled every `step` pixels, for each filter size of one octave.
// The first and last layers serve only as neighbours.
struct Octave {
    int step = 1;
    std::array<cv::Mat1f, kLayersPerOctave + 2> layers;

    // Filters are three lobes wide: 9, 15, 21, 27 pixels, then 15, 27, 39, 51 and so on.
    int lobe(int layer) const { return 2 * step * (layer + 1) + 1; }

    // How many samples at each edge of the image the layer's filter does not fit around.
    int margin(int layer) const { return 3 * lobe(layer) / 2 / step + 1; }

    // Pixels from a sample to the furthest that the layer's filter reads, or more.
    int reach(int layer) const { return (3 * lobe(layer) + 1) / 2 + 1; }
};

// One box of a filter, placed relative to the pixels of one row.
class SlidingBox {
public:
    SlidingBox(const LwcvIntegralImage& image, int y, cv::Rect box)
        : upper_(image.row(y + box.y)), lower_(image.row(y + box.br().y)), left_(box.x), right_(box.br().x) {}

    int operator()(int x) const {
        return static_cast<int>(lower_[x + right_] - lower_[x + left_] - upper_[x + right_] + upper_[x + left_]);
    }

private:
    const std::uint32_t* upper_;
    const std::uint32_t* lower_;
    int left_;
    int right_;
};

// The boxes of one layer's filter around the samples of one row, and what weights their sums.
struct RowFilter {
    SlidingBox wide;
    SlidingBox wideMiddle;
    SlidingBox tall;
    SlidingBox tallMiddle;
    std::array<SlidingBox, 4> quadrants;
    int step;
    float perLobe;
    float perSquare;
};

// The responses of samples [first, last) of a row. The samples are independent of each other, so the wide vectors
// of one clone compute each exactly as the other does.
LW_VECTOR_CLONES void hessianRun(const RowFilter& filter, int first, int last, float* __restrict out) {
    for (int col = first; col < last; ++col) {
        const int x = col * filter.step;
        const float dxx = static_cast<float>(filter.wide(x) - 3 * filter.wideMiddle(x)) * filter.perLobe;
        const float dyy = static_cast<float>(filter.tall(x) - 3 * filter.tallMiddle(x)) * filter.perLobe;
        const std::array<SlidingBox, 4>& quadrants = filter.quadrants;
        const float dxy = static_cast<float>(quadrants[0](x) + quadrants[1](x) - quadrants[2](x) - quadrants[3](x)) *
                          filter.perSquare;
        out[col] = dxx * dyy - kMixedTermWeight * dxy * dxy;
    }
}

// Each second derivative is a sum of lobe means weighted 1, -2, 1 or 1, 1, -1, -1, so none exceeds twice the range
// of grey under its filter, nor a response the square of that. Where the grey around a sample varies too little for
// the sample, or any of its neighbours up to the next layer, to pass the threshold, the sample can be neither a
// keypoint nor a neighbour that a keypoint's peak is fitted through: it is left at 0 and never filtered. 1 marks the
// tiles of such samples of `layer`.
cv::Mat1b flatTiles(const LwcvIntegralImage& image, const Octave& octave, int layer, double threshold) {
    constexpr double kRounding = 1e-5;  // of the float arithmetic, far more than it can add
    // Pixels from a sample to the furthest that the filter of any neighbour reads, the widest being the next layer's.
    const int reach = octave.reach(std::min(layer + 1, kLayersPerOctave + 1)) + octave.step;
    const int tiles = (reach + LwcvIntegralImage::kTile - 1) / LwcvIntegralImage::kTile;
    const cv::Mat square = cv::getStructuringElement(cv::MORPH_RECT, {2 * tiles + 1, 2 * tiles + 1});
    cv::Mat1b darkest;
    cv::Mat1b lightest;
    cv::erode(image.darkestPerTile(), darkest, square);
    cv::dilate(image.lightestPerTile(), lightest, square);
    const double flattest = std::floor(std::sqrt(threshold / (4 * (1 + kRounding))));
    cv::Mat1b flat(darkest.size());
    for (int y = 0; y < flat.rows; ++y) {
        for (int x = 0; x < flat.cols; ++x)
            flat(y, x) = lightest(y, x) - darkest(y, x) <= flattest ? 1 : 0;
    }
    return flat;
}

// Every lobe counts with its mean grey value, so a response does not depend on the filter's size.
cv::Mat1f hessianLayer(const LwcvIntegralImage& image, const Octave& octave, int layer, const cv::Mat1b& flat) {
    const int lobe = octave.lobe(layer);
    const int breadth = 2 * lobe - 1;
    const int margin = octave.margin(layer);
    const int step = octave.step;
    cv::Mat1f responses(image.size() / step, 0.0F);
    const int end = responses.cols - margin;
    for (int row = margin; row < responses.rows - margin; ++row) {
        const auto box = [&](int x, int y, int w, int h) { return SlidingBox(image, row * step, {x, y, w, h}); };
        const RowFilter filter{.wide = box(-3 * lobe / 2, 1 - lobe, 3 * lobe, breadth),
                               .wideMiddle = box(-lobe / 2, 1 - lobe, lobe, breadth),
                               .tall = box(1 - lobe, -3 * lobe / 2, breadth, 3 * lobe),
                               .tallMiddle = box(1 - lobe, -lobe / 2, breadth, lobe),
                               .quadrants = {box(-lobe, -lobe, lobe, lobe), box(1, 1, lobe, lobe),
                                             box(1, -lobe, lobe, lobe), box(-lobe, 1, lobe, lobe)},
                               .step = step,
                               .perLobe = 1.0F / static_cast<float>(lobe * breadth),
                               .perSquare = 1.0F / static_cast<float>(lobe * lobe)};
        const uchar* flatTile = flat[row * step / LwcvIntegralImage::kTile];
        // Sample col lies in tile col * step / kTile, so tile t begins at the sample firstOf(t).
        const auto firstOf = [&](int tile) {
            return std::clamp((tile * LwcvIntegralImage::kTile + step - 1) / step, margin, end);
        };
        for (int tile = 0; tile < flat.cols;) {
            if (flatTile[tile] != 0) {
                ++tile;
                continue;
            }
            int last = tile + 1;
            while (last < flat.cols && flatTile[last] == 0)
                ++last;
            hessianRun(filter, firstOf(tile), firstOf(last), responses[row]);
            tile = last;
        }
    }
    return responses;
}

// The 3 x 3 x 3 responses around one sample; offsets run along x, y and scale.
struct Neighbourhood {
    const Octave& octave;
    cv::Vec3i center;

    float operator()(const cv::Vec3i& offset) const {
        const cv::Vec3i at = center + offset;
        return octave.layers[at[2]](at[1], at[0]);
    }
};

// Print is full of symmetric shapes, so ties are common: the first of equal samples is the maximum.
bool isMaximum(const Neighbourhood& around) {
    constexpr int kSamples = 27;
    const float value = around({});
    for (int i = 0; i < kSamples; ++i) {
        const float other = around({i % 3 - 1, i / 3 % 3 - 1, i / 9 - 1});
        if (other > value || (other == value && i < kSamples / 2))
            return false;
    }
    return true;
}

// Where the quadratic through the neighbourhood peaks; nothing when that is outside it.
std::optional<cv::Vec3f> peakOffset(const Neighbourhood& around) {
    const std::array<cv::Vec3i, 3> axes{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
    cv::Vec3f gradient;
    cv::Matx33f curvature;
    for (int i = 0; i < 3; ++i) {
        const cv::Vec3i& u = axes[i];
        gradient[i] = (around(u) - around(-u)) / 2;
        curvature(i, i) = around(u) + around(-u) - 2 * around({});
        for (int j = 0; j < i; ++j) {
            const cv::Vec3i& v = axes[j];
            curvature(i, j) = curvature(j, i) = (around(u + v) + around(-u - v) - around(u - v) - around(v - u)) / 4;
        }
    }
    const cv::Vec3f offset = curvature.solve(-gradient, cv::DECOMP_LU);
    if (std::ranges::all_of(offset.val, [](float part) { return std::abs(part) <= 1; }))
        return offset;
    return std::nullopt;
}

cv::KeyPoint keypointAt(const Neighbourhood& around, const cv::Vec3f& offset) {
    const Octave& octave = around.octave;
    const cv::Vec3f at = cv::Vec3f(around.center) + offset;
    const auto lobe = static_cast<float>(octave.lobe(around.center[2]));
    const auto lobeGrowth = static_cast<float>(octave.lobe(1) - octave.lobe(0));
    cv::KeyPoint keypoint(cv::Point2f(at[0], at[1]) * octave.step, 3 * (lobe + offset[2] * lobeGrowth));
    keypoint.response = around({});
    return keypoint;
}

// A float exceeds `threshold` exactly when it exceeds the largest float at most `threshold`.
float floatBelow(double threshold) {
    const auto nearest = static_cast<float>(threshold);
    return nearest <= threshold ? nearest : std::nextafter(nearest, -std::numeric_limits<float>::infinity());
}

constexpr int kScanChunk = 16;

// Whether any of the kScanChunk responses from `first` on exceeds `threshold`: nearly none does, so whole chunks
// are passed over at the width of the processor's vectors.
LW_VECTOR_CLONES bool anyAbove(const float* __restrict first, float threshold) {
    bool any = false;
    for (int i = 0; i < kScanChunk; ++i)
        any |= first[i] > threshold;
    return any;
}

void appendMaxima(const Octave& octave, int layer, double threshold, std::vector<cv::KeyPoint>& keypoints) {
    const cv::Mat1f& responses = octave.layers[layer];
    const int margin = octave.margin(layer + 1) + 1;
    const float below = floatBelow(threshold);
    for (int row = margin; row < responses.rows - margin; ++row) {
        const float* line = responses[row];
        const int end = responses.cols - margin;
        for (int chunk = margin; chunk < end; chunk += kScanChunk) {
            if (chunk + kScanChunk <= end && ! anyAbove(line + chunk, below))
                continue;
            for (int col = chunk; col < std::min(chunk + kScanChunk, end); ++col) {
                if (line[col] <= below)
                    continue;
                const Neighbourhood around{octave, {col, row, layer}};
                if (const auto offset = isMaximum(around) ? peakOffset(around) : std::nullopt)
                    keypoints.push_back(keypointAt(around, *offset));
            }
        }
    }
}

}  // namespace

std::vector<cv::KeyPoint> lwcvSurfDetect(const LwcvIntegralImage& image, double hessianThreshold) {
    std::vector<cv::KeyPoint> keypoints;
    for (int index = 0; index < kOctaves; ++index) {
        Octave octave{.step = 1 << index, .layers = {}};
        for (int layer = 0; layer < kLayersPerOctave + 2; ++layer)
            octave.layers[layer] =
                hessianLayer(image, octave, layer, flatTiles(image, octave, layer, hessianThreshold));
        for (int layer = 1; layer <= kLayersPerOctave; ++layer)
            appendMaxima(octave, layer, hessianThreshold, keypoints);
    }
    std::ranges::stable_sort(keypoints, std::greater(), &cv::KeyPoint::response);
    return keypoints;
}
