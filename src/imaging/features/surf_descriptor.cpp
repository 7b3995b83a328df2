#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "imaging/features/directions.h"
#include "imaging/features/surf.h"
#include "platform/vector_clones.h"

namespace {

// A box filter of 9 pixels stands for a Gaussian of 1.2. Lengths below are multiples of that scale.
constexpr float kScalePerFilterPixel = 1.2F / 9;

constexpr int kOrientationRadius = 6;
constexpr float kOrientationSigma = 2.5F;
constexpr int kDirectionBins = 72;
constexpr int kBinsPerSector = kDirectionBins / 6;

constexpr int kRegionsPerSide = 4;
constexpr int kSamplesPerRegion = 5;
constexpr int kWindowSide = kRegionsPerSide * kSamplesPerRegion;
constexpr int kSumsPerRegion = kSurfDescriptorLength / (kRegionsPerSide * kRegionsPerSide);
constexpr float kDescriptorSigma = 3.3F;

template <int Side>
using Grid = std::array<std::array<float, Side>, Side>;

template <int Side>
Grid<Side> gaussianWeights(float sigma) {
    constexpr float kMiddle = (Side - 1) / 2.0F;
    Grid<Side> weights{};
    for (int y = 0; y < Side; ++y) {
        for (int x = 0; x < Side; ++x) {
            const cv::Point2f offset = cv::Point2f(cv::Point(x, y)) - cv::Point2f(kMiddle, kMiddle);
            weights[y][x] = std::exp(-offset.dot(offset) / (2 * sigma * sigma));
        }
    }
    return weights;
}

// The means of squares on a grid around the keypoint, row by row; `along` leads from one column to the next.
// Haar wavelets are differences of these squares, and turn with the grid.
template <int Side>
struct SampledSquares {
    std::array<float, Side * Side> means;

    float at(int x, int y) const { return means[y * Side + x]; }
};

template <int Side>
SampledSquares<Side> sampleSquares(const LwcvIntegralImage& image, cv::Point2f center, cv::Point2f along,
                                   float squareSide) {
    const cv::Point2f down(-along.y, along.x);
    const cv::Point2f origin = center - (along + down) * ((Side - 1) / 2.0F);
    const int side = std::max(cvRound(squareSide), 1);
    std::array<float, Side * Side> xs;
    std::array<float, Side * Side> ys;
    for (int y = 0; y < Side; ++y) {
        for (int x = 0; x < Side; ++x) {
            const cv::Point2f place = origin + along * x + down * y;
            xs[y * Side + x] = place.x;
            ys[y * Side + x] = place.y;
        }
    }
    SampledSquares<Side> squares;
    image.meansAround(xs.data(), ys.data(), Side * Side, side, squares.means.data());
    return squares;
}

// The response of the wavelet made of the squares at (x, y) and `span` grid steps further.
template <int Side>
cv::Point2f haarResponse(const SampledSquares<Side>& squares, int x, int y, int span) {
    const float falling = squares.at(x + span, y + span) - squares.at(x, y);
    const float rising = squares.at(x + span, y) - squares.at(x, y + span);
    return {falling + rising, falling - rising};
}

// The points of the orientation's grid that lie within its radius, row by row, and their Gaussian weights.
struct OrientationSamples {
    static constexpr int kSide = 2 * kOrientationRadius + 1;
    static constexpr int kMost = kSide * kSide;

    std::array<cv::Point, kMost> places;
    std::array<float, kMost> weights;
    int count = 0;

    OrientationSamples() {
        const auto gaussian = gaussianWeights<kSide>(kOrientationSigma);
        for (int y = 0; y < kSide; ++y) {
            for (int x = 0; x < kSide; ++x) {
                const cv::Point offset(x - kOrientationRadius, y - kOrientationRadius);
                if (offset.dot(offset) <= kOrientationRadius * kOrientationRadius) {
                    places[count] = {x, y};
                    weights[count++] = gaussian[y][x];
                }
            }
        }
    }
};

// The bins' sums along x and y, the first kBinsPerSector - 1 repeated after the last so that every sector is a run.
struct DirectionBins {
    std::array<float, kDirectionBins + kBinsPerSector - 1> xs{};
    std::array<float, kDirectionBins + kBinsPerSector - 1> ys{};
};

// The sum of the sector whose squared length is largest; of two alike, the first. Each sector's sum is added up bin by
// bin from its first, for all sectors at once.
LW_VECTOR_CLONES cv::Point2f strongestSector(const DirectionBins& bins) {
    std::array<float, kDirectionBins> xs{};
    std::array<float, kDirectionBins> ys{};
    for (int i = 0; i < kBinsPerSector; ++i) {
        for (int first = 0; first < kDirectionBins; ++first) {
            xs[first] += bins.xs[first + i];
            ys[first] += bins.ys[first + i];
        }
    }
    std::array<float, kDirectionBins> lengths;
    for (int first = 0; first < kDirectionBins; ++first)
        lengths[first] = xs[first] * xs[first] + ys[first] * ys[first];
    cv::Point2f strongest;
    float longest = 0;
    for (int first = 0; first < kDirectionBins; ++first) {
        if (lengths[first] > longest) {
            longest = lengths[first];
            strongest = {xs[first], ys[first]};
        }
    }
    return strongest;
}

float orientationDegrees(const LwcvIntegralImage& image, cv::Point2f center, float scale) {
    constexpr int kSpan = 2;
    static const OrientationSamples kSamples;
    const auto means = sampleSquares<OrientationSamples::kSide + kSpan>(image, center, {scale, 0}, kSpan * scale);
    std::array<float, OrientationSamples::kMost> xs;
    std::array<float, OrientationSamples::kMost> ys;
    for (int i = 0; i < kSamples.count; ++i) {
        const cv::Point2f response =
            haarResponse(means, kSamples.places[i].x, kSamples.places[i].y, kSpan) * kSamples.weights[i];
        xs[i] = response.x;
        ys[i] = response.y;
    }
    std::array<float, OrientationSamples::kMost> degrees;
    lwcvDirectionsDegrees(ys.data(), xs.data(), kSamples.count, degrees.data());
    DirectionBins bins;
    for (int i = 0; i < kSamples.count; ++i) {
        const int bin = cvRound(degrees[i] * kDirectionBins / 360) % kDirectionBins;
        bins.xs[bin] += xs[i];
        bins.ys[bin] += ys[i];
    }
    for (int bin = kDirectionBins; bin < static_cast<int>(bins.xs.size()); ++bin) {
        bins.xs[bin] = bins.xs[bin - kDirectionBins];
        bins.ys[bin] = bins.ys[bin - kDirectionBins];
    }
    const cv::Point2f direction = strongestSector(bins);
    return cv::fastAtan2(direction.y, direction.x);
}

// The extended descriptor keeps each response's sums apart by the sign of the other response.
void accumulate(float* sums, float response, float other) {
    float* pair = other < 0 ? sums + 2 : sums;
    pair[0] += response;
    pair[1] += std::abs(response);
}

void describe(const LwcvIntegralImage& image, const cv::KeyPoint& keypoint, float scale, cv::Mat1f descriptor) {
    static const auto kWeights = gaussianWeights<kWindowSide>(kDescriptorSigma);
    const float radians = keypoint.angle * std::numbers::pi_v<float> / 180;
    const cv::Point2f along = cv::Point2f(std::cos(radians), std::sin(radians)) * scale;
    const auto means = sampleSquares<kWindowSide + 1>(image, keypoint.pt, along, scale);
    for (int y = 0; y < kWindowSide; ++y) {
        for (int x = 0; x < kWindowSide; ++x) {
            const int region = y / kSamplesPerRegion * kRegionsPerSide + x / kSamplesPerRegion;
            float* sums = &descriptor(0, region * kSumsPerRegion);
            const cv::Point2f response = haarResponse(means, x, y, 1) * kWeights[y][x];
            accumulate(sums, response.x, response.y);
            accumulate(sums + kSumsPerRegion / 2, response.y, response.x);
        }
    }
    cv::normalize(descriptor, descriptor);
}

}  // namespace

cv::Mat lwcvSurfDescribe(const LwcvIntegralImage& image, std::vector<cv::KeyPoint>& keypoints) {
    cv::Mat1f descriptors(static_cast<int>(keypoints.size()), kSurfDescriptorLength, 0.0F);
    for (int i = 0; cv::KeyPoint & keypoint : keypoints) {
        const float scale = keypoint.size * kScalePerFilterPixel;
        keypoint.angle = orientationDegrees(image, keypoint.pt, scale);
        describe(image, keypoint, scale, descriptors.row(i++));
    }
    return descriptors;
}

const std::array<int, kSurfDescriptorLength>& lwcvSurfMiddleFirst() {
    static const std::array<int, kSurfDescriptorLength> kOrder = [] {
        constexpr std::array kMiddle{5, 6, 9, 10};  // of the regions, row by row
        std::array<int, kSurfDescriptorLength> order{};
        int next = 0;
        const auto take = [&](int region) {
            for (int k = 0; k < kSumsPerRegion; ++k)
                order[next++] = region * kSumsPerRegion + k;
        };
        for (const int region : kMiddle)
            take(region);
        for (int region = 0; region < kRegionsPerSide * kRegionsPerSide; ++region) {
            if (std::ranges::find(kMiddle, region) == kMiddle.end())
                take(region);
        }
        return order;
    }();
    return kOrder;
}
