// The nearest few descriptors of one set to each descriptor of another, by Euclidean distance: every pair is compared,
// in whole numbers of an 8192nd of a unit, so the result depends on neither a random tree, nor the order in which
// parts are searched, nor the processor.
#pragma once

#include <opencv2/core.hpp>

#include <array>
#include <limits>
#include <span>

constexpr int kNearestCount = 3;

struct LwcvNearest {
    // Nearest first; a place that nothing was offered for holds index -1 and an infinite distance.
    std::array<float, kNearestCount> squaredDistances = filled(std::numeric_limits<float>::infinity());
    std::array<int, kNearestCount> indices = filled(-1);

    // Of two at the same distance, the one offered first stays ahead.
    void offer(float squaredDistance, int index) {
        if (! (squaredDistance < squaredDistances.back()))
            return;
        int place = kNearestCount - 1;
        for (; place > 0 && squaredDistance < squaredDistances[place - 1]; --place) {
            squaredDistances[place] = squaredDistances[place - 1];
            indices[place] = indices[place - 1];
        }
        squaredDistances[place] = squaredDistance;
        indices[place] = index;
    }

    // As if everything offered to `other` were offered here now.
    void offer(const LwcvNearest& other) {
        for (int k = 0; k < kNearestCount && other.indices[k] >= 0; ++k)
            offer(other.squaredDistances[k], other.indices[k]);
    }

private:
    template <typename T>
    static constexpr std::array<T, kNearestCount> filled(T value) {
        std::array<T, kNearestCount> values{};
        values.fill(value);
        return values;
    }
};

// Offers the rows `candidates` of `from` to `nearest[q - queries.start]` for each row q of `queries` in `to`, in the
// order of the candidates. Both hold rows of CV_32F descriptors of one length and at most unit length; each index
// offered is a row of `from`.
void lwcvOfferNearest(const cv::Mat& to, cv::Range queries, const cv::Mat& from, cv::Range candidates,
                      std::span<LwcvNearest> nearest);

// The same without wide vectors, as on a processor without AVX2; it gives the same.
void lwcvOfferNearestNarrowly(const cv::Mat& to, cv::Range queries, const cv::Mat& from, cv::Range candidates,
                              std::span<LwcvNearest> nearest);
