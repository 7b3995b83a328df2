#include "ui/editor/rect_grip.h"

#include <algorithm>
#include <cstdlib>

namespace {

using Zone = QvRectGrip::Zone;

std::optional<Zone> zoneAt(int point, int start, int size, int reach) {
    if (std::abs(point - start) <= reach)
        return Zone::FirstEdge;
    if (std::abs(point - (start + size)) <= reach)
        return Zone::SecondEdge;
    if (point > start && point < start + size)
        return Zone::Inside;
    return std::nullopt;
}

void dragEdge(Zone zone, int& start, int& size, int pointer, int minSide) {
    if (zone == Zone::FirstEdge) {
        const int end = start + size;
        start = std::min(pointer, end - minSide);
        size = end - start;
    } else if (zone == Zone::SecondEdge) {
        size = std::max(pointer - start, minSide);
    }
}

}  // namespace

void QvRectGrip::drag(cv::Rect& rect, cv::Point pointer, int minSide) const {
    if (zoneX == Zone::Inside && zoneY == Zone::Inside)
        rect = {grabOffset + pointer, rect.size()};
    dragEdge(zoneX, rect.x, rect.width, pointer.x, minSide);
    dragEdge(zoneY, rect.y, rect.height, pointer.y, minSide);
}

Qt::CursorShape QvRectGrip::cursor() const {
    if (zoneX == Zone::Inside)
        return zoneY == Zone::Inside ? Qt::SizeAllCursor : Qt::SizeVerCursor;
    if (zoneY == Zone::Inside)
        return Qt::SizeHorCursor;
    return zoneX == zoneY ? Qt::SizeFDiagCursor : Qt::SizeBDiagCursor;
}

std::optional<QvRectGrip> qvHitTestRectEdge(cv::Point point, const cv::Rect& rect, int reach) {
    const std::optional<Zone> x = zoneAt(point.x, rect.x, rect.width, reach);
    const std::optional<Zone> y = zoneAt(point.y, rect.y, rect.height, reach);
    if (! x || ! y)
        return std::nullopt;
    return QvRectGrip{*x, *y, rect.tl() - point};
}
