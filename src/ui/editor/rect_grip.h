// Taking hold of a rectangle by an edge, a corner or its inside, and dragging it. All in image pixels.
#pragma once

#include <QtCore/qnamespace.h>
#include <opencv2/core/types.hpp>

#include <optional>

struct QvRectGrip {
    enum class Zone { FirstEdge, Inside, SecondEdge };

    Zone zoneX = Zone::Inside;
    Zone zoneY = Zone::Inside;
    cv::Point grabOffset;  // from the pointer to the rectangle's origin

    // An edge stops `minSide` short of the opposite one, so the rectangle never turns over.
    void drag(cv::Rect& rect, cv::Point pointer, int minSide) const;
    [[nodiscard]] Qt::CursorShape cursor() const;
};

// Nothing when the point is neither inside nor within `reach` of the edges.
std::optional<QvRectGrip> qvHitTestRectEdge(cv::Point point, const cv::Rect& rect, int reach);
