#include "widgets/grid_axis.h"

#include <algorithm>

void LwGridAxis::setCount(int count) {
    const auto entries = static_cast<std::size_t>(std::max(count, 0)) + 1;
    while (starts_.size() < entries)
        starts_.push_back(starts_.back() + defaultSize_ + 1);
    starts_.resize(entries);
}

bool LwGridAxis::setSize(int index, int size) {
    if (! contains(index))
        return false;
    if (const int growth = std::max(size, 2 * kCellMargin) - this->size(index); growth != 0)
        std::for_each(starts_.begin() + index + 1, starts_.end(), [growth](int& start) { start += growth; });
    return true;
}

// A grid line belongs to the row or column before it.
int LwGridAxis::indexFromOffset(int offset) const {
    if (offset < 0)
        return -1;
    const auto ends = starts_.begin() + 1;
    return static_cast<int>(std::upper_bound(ends, starts_.end(), offset) - ends);
}

int LwGridAxis::headerExtent() const {
    const int headers = std::min(headerCount, count());
    return headers > 0 ? start(headers) : 0;
}

int LwGridAxis::startInView(int index, int scroll) const {
    return start(index) - (fixedHeader && isHeader(index) ? 0 : scroll);
}

LwGridAxis::Hit LwGridAxis::hitTest(int position, int scroll) const {
    const bool onFixedHeader = position >= 0 && position < fixedExtent();
    const int content = onFixedHeader ? position : position + scroll;
    const int index = indexFromOffset(content);
    if (! contains(index))
        return {index, Zone::Inside};
    const int fromLine = content - start(index) + 1;
    if (fromLine <= kCellMargin)
        return {index, Zone::Leading};
    return {index, fromLine < size(index) - kCellMargin ? Zone::Inside : Zone::Trailing};
}

int LwGridAxis::scrollToShow(int index, int scroll, int viewSize) const {
    if (! contains(index) || (fixedHeader && isHeader(index)))
        return scroll;
    const int showingItsEnd = std::max(scroll, start(index) + size(index) - viewSize);
    return std::min(showingItsEnd, start(index) - headerExtent());
}

int LwGridAxis::draggedBorder(Hit hit) const {
    if (! resizable || hit.zone == Zone::Inside)
        return -1;
    return hit.zone == Zone::Leading ? hit.index - 1 : hit.index;
}
