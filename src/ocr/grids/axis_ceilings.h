// Bounds the score of a grid of filled blocks from one of its axes alone. A ceiling is the mean of the best block
// scores that the axis's items can meet anywhere across it, with the axis's own preferences.
#pragma once

#include <opencv2/core/mat.hpp>

#include <cstddef>
#include <vector>

#include "ocr/grids/axis.h"
#include "ocr/grids/grid_search.h"

// Both over all the starts of the spacing.
struct QvSpacingCeiling {
    QvBlockSpacing spacing;
    double ceiling;
    double bestPreference;
    std::size_t firstStart;  // where the ceilings of its starts begin among those that the axis keeps
};

struct QvPlacement {
    QvBlocksAxis axis;
    double preference;
    double ceiling;  // at this start alone
};

class QvAxisCeilings {
public:
    QvAxisCeilings(QvAxis axis, const QvBlocksSearchAxis& range, int imageLength);

    // Takes the scores of the block size that is tried next, whose first column (X) or row (Y) is of the corners at
    // `firstCorner`. It holds every corner that a grid in the range can take.
    void setMap(const cv::Mat1f& map, int firstCorner);

    // Those that end at or before `lastEnd`. Each stands until spacings are asked for again.
    std::vector<QvSpacingCeiling> spacings(int itemSize, int lastEnd);
    // Into `found`, in place of what it held.
    void placementsAbove(double ceiling, const QvSpacingCeiling& spacing, std::vector<QvPlacement>& found) const;

private:
    double preferenceOf(const QvBlockSpacing& spacing) const;
    void addCeilingPerStart(const QvBlockSpacing& spacing);

    QvAxis axis_;
    QvBlocksSearchAxis range_;
    std::vector<float> startPreference_;
    std::vector<float> endPreference_;
    float bestPlacePreference_ = 0;
    std::vector<float> peaks_;     // of the last map, kept between maps only to save allocations
    int firstCorner_ = 0;          // of the peaks
    std::vector<float> ceilings_;  // of every start of the spacings last asked for, one spacing after another
};
