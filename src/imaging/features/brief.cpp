#include "imaging/features/brief.h"

#include <array>
#include <climits>
#include <random>

#include "foundation/check.h"
#include "imaging/window_sums.h"

namespace {

// Pixels.
constexpr int kPatchSide = 48;
constexpr int kSmoothingSide = 9;
constexpr int kReach = kPatchSide / 2 + kSmoothingSide / 2;

// Most of a page is bare paper, where scanner noise alone would decide a plain comparison.
// Grey levels.
constexpr int kMinContrast = 3;

constexpr int kSamples = 2 * kBriefBytes * CHAR_BIT;
constexpr unsigned kPatternSeed = 2010;

// Four uniform draws add up to nearly the Gaussian that works best, with a fifth of the patch as its
// deviation. Unlike std::normal_distribution they are the same with every library.
int bellOffset(std::mt19937& random) {
    constexpr int kDraws = 4;
    constexpr int kDrawReach = 8;
    for (;;) {
        int offset = 0;
        for (int i = 0; i < kDraws; ++i)
            offset += static_cast<int>(random() % (2 * kDrawReach + 1)) - kDrawReach;
        if (std::abs(offset) <= kPatchSide / 2)
            return offset;
    }
}

// The sampled points, two for each bit, as offsets into an image of the given row length.
std::array<int, kSamples> samplingPattern(int stride) {
    std::mt19937 random(kPatternSeed);  // NOLINT(cert-msc32-c,cert-msc51-cpp): the pattern must never change
    std::array<int, kSamples> offsets{};
    for (int& offset : offsets) {
        offset = bellOffset(random);
        offset += bellOffset(random) * stride;
    }
    return offsets;
}

void describe(const uchar* center, const std::array<int, kSamples>& pattern, uchar* descriptor) {
    const int* pair = pattern.data();
    for (int i = 0; i < kBriefBytes; ++i) {
        unsigned bits = 0;
#pragma GCC unroll 8
        for (int bit = 0; bit < CHAR_BIT; ++bit, pair += 2)
            bits = bits << 1 | static_cast<unsigned>(center[pair[1]] - center[pair[0]] >= kMinContrast);
        descriptor[i] = static_cast<uchar>(bits);
    }
}

}  // namespace

cv::Mat lwcvBriefDescribe(const cv::Mat& gray, std::vector<cv::KeyPoint>& keypoints) {
    QV_ASSERT(! gray.empty() && gray.type() == CV_8UC1);
    const cv::Rect describable(kReach, kReach, gray.cols - 2 * kReach, gray.rows - 2 * kReach);
    std::erase_if(keypoints, [&](const cv::KeyPoint& point) { return ! describable.contains(point.pt); });

    const cv::Mat1b smoothed = lwcvBlur(gray, {kSmoothingSide, kSmoothingSide});
    const auto pattern = samplingPattern(smoothed.cols);
    cv::Mat1b descriptors(static_cast<int>(keypoints.size()), kBriefBytes);
    for (int i = 0; const cv::KeyPoint& keypoint : keypoints)
        describe(&smoothed(cv::Point(keypoint.pt)), pattern, descriptors[i++]);
    return descriptors;
}
