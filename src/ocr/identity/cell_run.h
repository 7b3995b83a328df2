// A run of evenly spaced digit cells along one axis, fitted to the places where an image turns dark and light again.
#pragma once

#include <opencv2/core/mat.hpp>

#include <algorithm>
#include <array>

#include "ocr/grids/axis.h"

// Positive where `gray` turns dark along `axis`, negative where it turns light.
inline cv::Mat1s qvDarkening(const cv::Mat& gray, QvAxis axis) {
    static constexpr std::array<float, 7> kTaps{1, 1, 2, 0, -2, -1, -1};
    return qvFilterAlong(gray, axis, kTaps, CV_16S);
}

// The two edges of a cell answer with this many times their contrast.
constexpr double kQvCellEdgeGain = 8;

struct QvCellRun {
    int start = 0;
    int length = 0;
    int gap = 0;
    int count = 0;
    double score = 0;

    double pitch() const { return static_cast<double>(length + gap) / count; }
    int cellStart(int index) const { return start + cvRound(index * pitch()); }

    // Of one cell of that size, on a profile of the darkening. A cell that would overhang is moved back onto it.
    int edgeStrength(const cv::Mat1s& profile, int index, int size) const {
        const short* cell = profile[0] + std::min(cellStart(index), profile.cols - size);
        return cell[0] - cell[size - 1];
    }

    int totalEdgeStrength(const cv::Mat1s& profile, int size) const {
        int total = 0;
        for (int index = 0; index < count; ++index)
            total += edgeStrength(profile, index, size);
        return total;
    }

    // Keeps the earlier of two that score the same.
    void keepBetter(const QvCellRun& other) {
        if (other.score > score)
            *this = other;
    }
};
