// The scan as the quick matcher and the page fit see it: its corners at about 100 dpi, turned by whole quarters until
// the page stands upright, and filed by the cells they lie in; and the affine maps of a model page that the fit
// works with.
#pragma once

#include <opencv2/core.hpp>

#include <array>
#include <bit>
#include <cstdint>
#include <vector>

#include "imaging/features/brief.h"
#include "ocr/pages/page_corners.h"

using QvAffine = cv::Matx23d;

inline cv::Point2d qvApply(const QvAffine& a, cv::Point2d p) {
    return {a(0, 0) * p.x + a(0, 1) * p.y + a(0, 2), a(1, 0) * p.x + a(1, 1) * p.y + a(1, 2)};
}

QvAffine qvCompose(const QvAffine& outer, const QvAffine& inner);
QvAffine qvInverse(const QvAffine& a);

// How far a page corner moves from one map to the other, at most, in pixels.
double qvLargestCornerMove(const QvAffine& a, const QvAffine& b, cv::Size page);

// A BRIEF descriptor.
struct QvCornerBits {
    std::array<std::uint64_t, 4> words{};

    QvCornerBits() = default;
    QvCornerBits(const cv::Mat& descriptors, int row);

    // Inline, so that a caller compiled for newer processors counts with one instruction a word; and unrolled, since
    // a loop of four rounds costs a branch that mispredicts on leaving it.
    int differenceFrom(const QvCornerBits& other) const {
        int bits = 0;
#pragma GCC unroll 4
        for (std::size_t i = 0; i < words.size(); ++i)
            bits += std::popcount(words[i] ^ other.words[i]);
        return bits;
    }
};

constexpr int kQvFitCellSide = 8;  // pixels

// It depends on the scan and on the quarter only, never on where a page was found in it. The corners are kept in the
// order of their cells, so that a stretch of one row of cells is one stretch of the arrays.
struct QvFitView {
    // `scan` is found at `scale`.
    QvFitView(const QvPageCorners& scan, double scale, int quarters);

    int cellNumber(cv::Point2f p) const;

    QvAffine fromScan;
    std::vector<cv::Point2f> points;
    std::vector<QvCornerBits> bits;
    std::vector<int> starts;  // of each cell, and the end of the last
    int columns = 0;
    int rows = 0;
};
