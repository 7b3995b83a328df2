// The rows, or the columns, of a grid: their sizes and where they lie. A one-pixel grid line precedes each and
// closes the last. Finding one costs O(log n) and appending one O(1), so long lists stay responsive.
#pragma once

#include <vector>

class LwGridAxis {
public:
    // The smallest size is twice this; it is also the reach of a draggable border.
    static constexpr int kCellMargin = 3;

    enum class Zone { Leading, Inside, Trailing };

    struct Hit {
        int index = -1;  // -1 before the first, count() past the last
        Zone zone = Zone::Inside;
    };

    explicit LwGridAxis(int defaultSize) : defaultSize_(defaultSize) {}

    int headerCount = 1;
    bool fixedHeader = false;  // the headers stay in place while the body scrolls
    bool resizable = true;

    int count() const { return static_cast<int>(starts_.size()) - 1; }
    bool contains(int index) const { return index >= 0 && index < count(); }
    bool isHeader(int index) const { return index < headerCount; }
    bool isBody(int index) const { return contains(index) && ! isHeader(index); }
    bool hasBody() const { return headerCount < count(); }
    void setCount(int count);

    int size(int index) const { return start(index + 1) - start(index) - 1; }
    bool setSize(int index, int size);

    // Content coordinates.
    int start(int index) const { return starts_[static_cast<unsigned>(index)]; }
    int extent() const { return starts_.back(); }
    int indexFromOffset(int offset) const;
    int headerExtent() const;

    // View coordinates, for a given scroll position.
    int fixedExtent() const { return fixedHeader ? headerExtent() : 0; }
    int startInView(int index, int scroll) const;
    Hit hitTest(int position, int scroll) const;
    int scrollToShow(int index, int scroll, int viewSize) const;

    // The index whose size a drag from this hit changes, or -1.
    int draggedBorder(Hit hit) const;

private:
    int defaultSize_;
    std::vector<int> starts_{1};  // one more entry than there are rows or columns
};
