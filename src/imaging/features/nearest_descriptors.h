// The nearest few descriptors of one set to each descriptor of another, by Euclidean distance: every pair is compared,
// in whole numbers of an 8192nd of a unit, so the result depends on neither a random tree, nor the order in which
// parts are searched, nor the processor.
#pragma once

#include <opencv2/core.hpp>

#include <array>
#include <cstdint>
#include <limits>
#include <span>
#include <vector>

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

// Rows of CV_32F descriptors of at most unit length, in whole steps, ready to be compared. Each keeps the index of
// its row in the descriptors that it came from.
class LwcvDescriptorSteps {
public:
    // With the elements in `order` where one is given, which changes no distance: sums of whole numbers are the same
    // in any order. A screen reads the leading ones.
    LwcvDescriptorSteps(const cv::Mat& descriptors, cv::Range rows, std::span<const int> order = {});

    // The rows at `places`, in that order, counted from 0.
    LwcvDescriptorSteps picked(std::span<const int> places) const;

    int count() const { return static_cast<int>(squaredNorms_.size()); }
    int first() const { return first_; }
    // Two elements to a 32-bit word; an odd last one is paired with a 0.
    int words() const { return words_; }
    const std::int16_t* row(int i) const { return &elements_[static_cast<std::size_t>(i) * words_ * 2]; }
    std::int32_t squaredNorm(int i) const { return squaredNorms_[i]; }

private:
    LwcvDescriptorSteps() = default;

    int first_ = 0;
    int words_ = 0;
    std::vector<std::int16_t> elements_;
    std::vector<std::int32_t> squaredNorms_;
};

// Offers every candidate, in their order, to `nearest[q]` for each query q; the index offered is the candidate's row.
// Both are descriptors of one length. Where `limits` are given, a candidate need not be offered whose squared distance,
// as offered, is not below `limits[q]`: what `nearest[q]` keeps below its limit is what offering every one keeps.
void lwcvOfferNearest(const LwcvDescriptorSteps& queries, const LwcvDescriptorSteps& candidates,
                      std::span<LwcvNearest> nearest, std::span<const float> limits = {});

// The same without wide vectors, as on a processor without AVX2; it gives the same.
void lwcvOfferNearestNarrowly(const LwcvDescriptorSteps& queries, const LwcvDescriptorSteps& candidates,
                              std::span<LwcvNearest> nearest);

// For each query, whether some candidate lies within `squaredReach` of it: nearer than that, as the squared distance
// that the nearest are offered at. The leading `screeningWords` of the rows bound every distance from below, and only a
// pair that the bound leaves within reach is compared whole, so rows whose weight lies in their leading elements are
// screened in a fraction of the time that finding the nearest takes.
std::vector<bool> lwcvWithinReach(const LwcvDescriptorSteps& queries, const LwcvDescriptorSteps& candidates,
                                  float squaredReach, int screeningWords);

// The same without wide vectors; it gives the same.
std::vector<bool> lwcvWithinReachNarrowly(const LwcvDescriptorSteps& queries, const LwcvDescriptorSteps& candidates,
                                          float squaredReach, int screeningWords);
