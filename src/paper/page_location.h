// Where the pages lie in a scan, in the scan's own pixels.
#pragma once

#include <opencv2/core/types.hpp>

#include <vector>

// The values 1, 2 and 4 are also bits, so a configured layout is a mask of those allowed.
enum QV_PAGE_LAYOUT : int {
    QV_PAGE_LAYOUT_AUTO = -1,
    QV_PAGE_LAYOUT_UNKNOWN = 0,
    QV_PAGE_LAYOUT_TOP_BOTTOM = 1,
    QV_PAGE_LAYOUT_LEFT_RIGHT = 2,
    QV_PAGE_LAYOUT_FOLDED = 3,
    QV_PAGE_LAYOUT_SINGLE = 4,
};

enum QV_LOCATE_METHOD : int {
    QV_LOCATE_BY_MARKS = 0,
    QV_LOCATE_BY_MATCHING = 1,  // also pages framed by the operator
};

enum QV_MARK_KIND : int {
    QV_MARK_NONE = 0,
    QV_MARK_BAR = 1,
    QV_MARK_SQUARE = 2,
};

// One printed locating mark, as fitted.
struct QvPageMark {
    QV_MARK_KIND kind = QV_MARK_NONE;
    std::vector<cv::Point> contour;  // its four corners
    cv::Point2f center;
    cv::Size2f size;   // the width is the long side
    double angle = 0;  // of the long side, in degrees
    double score = 0;  // at most 1
};

inline constexpr int kQvLocatedPageKind = 2;

struct QvPageLocation {
    std::vector<QvPageMark> marks;  // none on a matched or framed page
    cv::RotatedRect position;
    double score = 0;
    int kind = 0;  // kQvLocatedPageKind once the page is accepted
};
