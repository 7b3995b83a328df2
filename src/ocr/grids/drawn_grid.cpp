#include "ocr/grids/drawn_grid.h"

#include <algorithm>
#include <initializer_list>
#include <optional>

#include "ocr/grids/full_filling_block_find.h"
#include "ocr/grids/grid_on_print.h"
#include "ocr/grids/rects.h"
#include "ocr/grids/ruled_side.h"

namespace {

// Times that a drawn rectangle is moved on one side to bring its grid onto the blocks; a grid pressed against the end
// of its range after the last of them is given one move more, half a line longer there.
constexpr int kMostRedrawings = 2;
// Two framings of a drawn rectangle are about as even when their wider margins differ by less than a quarter of the
// lines' pitch.
constexpr int kEvenFramings = 4;
// A ruled line is wiped out so far around the drawing, past where its ranges let a grid begin or end.
constexpr int kWipedMargin = 30;

int roundedPitch(const QvBlocksParam& grid, QvAxis axis) {
    return cvRound(qvAxisOf(grid, axis).pitch());
}

// The rectangle with the side of `end` moved by `by` pixels, outwards when positive.
cv::Rect movedSide(cv::Rect rect, const QvGridEnd& end, int by) {
    int& start = end.axis == QvAxis::X ? rect.x : rect.y;
    int& length = end.axis == QvAxis::X ? rect.width : rect.height;
    start -= end.last ? 0 : by;
    length += by;
    return rect;
}

// The side of the drawn rectangle whose range holds the grid at its very limit, where print beyond it may have
// been cut off.
std::optional<QvGridEnd> pressedEnd(const QvBlocksParam& grid, const QvBlocksSearchParam& ranges) {
    for (const QvAxis axis : {QvAxis::X, QvAxis::Y}) {
        const QvBlocksAxis& found = qvAxisOf(grid, axis);
        const QvBlocksSearchAxis& range = axis == QvAxis::X ? ranges.x : ranges.y;
        if (found.start <= range.start.minVal)
            return QvGridEnd{axis, false};
        if (found.end >= range.end.maxVal)
            return QvGridEnd{axis, true};
    }
    return std::nullopt;
}

// How far the drawn rectangle reaches past the grid on the side that reaches further, along `axis`.
int widerMargin(const QvBlocksAxis& lines, const cv::Rect& drawn, QvAxis axis) {
    const int start = axis == QvAxis::X ? drawn.x : drawn.y;
    const int end = start + (axis == QvAxis::X ? drawn.width : drawn.height) - 1;
    return std::max(lines.start - start, end - lines.end);
}

// The search of one drawing, in the rectangle as drawn and drawn again.
class DrawnSearch {
public:
    DrawnSearch(const cv::Mat& gray, const QvDrawnRanges& rangesOf, QvGridFind find)
        : gray_(gray), rangesOf_(rangesOf), find_(find) {}

    // The search keeps a grid's ends within some 25 pixels of the drawn rectangle's. One drawn further past the
    // blocks on a side leaves the grid of the given counts no room on them: it takes in a line of blank paper there
    // and leaves out the blocks' line at the other end, and every question or digit would be read from its
    // neighbour's. One drawn through the outer blocks squeezes the grid between the lines of print, or onto a part
    // of each block. Where some line of the grid stands off the print, the rectangle is drawn again a line shorter
    // or half a line longer on the side where the grid slipped off; where the grid stands on print but at the limit
    // of a range, half a line longer on that side as well. This is done as often as twice, and where the grid of the
    // second is pressed so, once more: a line shorter can cut the last block in two, and a grid of each block's
    // first half then stands on print at the very end of its range. Of the grids that stand on print, the clearest on
    // the print alone is taken, as each rectangle prefers the grids that fill it, and half of every block fills a
    // rectangle that ends in the middle of the last as snugly as the blocks fill one drawn around them. A drawing
    // that gives none finds none.
    bool onPrint(QvBlocksParam& grid, const cv::Rect& rect, int redrawings = 0) const {
        if (! qvIsPlausibleRect(rect))
            return false;
        const QvBlocksSearchParam ranges = rangesOf_(rect);
        if (! find_(grid, gray_, ranges))
            return false;
        const bool last = redrawings >= kMostRedrawings;
        if (const std::optional<QvGridEnd> off = qvGridEndOffPrint(gray_, grid)) {
            const int pitch = roundedPitch(grid, off->axis);
            return ! last && clearestRedrawn(grid, false, rect, redrawings, *off, {-pitch, pitch / 2});
        }
        const std::optional<QvGridEnd> pressed = pressedEnd(grid, ranges);
        if (! pressed || redrawings > kMostRedrawings)
            return true;
        return clearestRedrawn(grid, true, rect, redrawings, *pressed, {roundedPitch(grid, pressed->axis) / 2});
    }

    // A rectangle drawn over a line of blocks more than the count across `axis`, as over the first row of the next
    // area, holds two grids of that count, each on print. It is taken to frame the one that it frames the more
    // evenly, and where the two are framed about as evenly, it finds nothing: either may read every line from its
    // neighbour's.
    bool settleCount(QvBlocksParam& grid, const cv::Rect& drawn, QvAxis axis) const {
        const bool before = qvPrintBesideGrid(gray_, grid, axis, false, drawn);
        const bool after = qvPrintBesideGrid(gray_, grid, axis, true, drawn);
        if (! before && ! after)
            return true;
        if (before && after)
            return false;
        const QvBlocksAxis& lines = qvAxisOf(grid, axis);
        const int pitch = cvRound(lines.pitch());
        QvBlocksAxis other = lines;
        other.start += before ? -pitch : pitch;
        other.end += before ? -pitch : pitch;
        const int margin = widerMargin(lines, drawn, axis);
        const int otherMargin = widerMargin(other, drawn, axis);
        const int evenness = pitch / kEvenFramings;
        if (margin + evenness <= otherMargin)
            return true;
        if (otherMargin + evenness > margin)
            return false;
        const QvGridEnd awayFrom{axis, before};
        return onPrint(grid, movedSide(drawn, awayFrom, -pitch)) &&
               ! qvPrintBesideGrid(gray_, grid, axis, ! before, drawn);
    }

private:
    // The clearest grid on print of the rectangle with the side of `end` moved by each of `moves`, and `grid` itself
    // when it is on print.
    bool clearestRedrawn(QvBlocksParam& grid, bool gridOnPrint, const cv::Rect& rect, int redrawings,
                         const QvGridEnd& end, std::initializer_list<int> moves) const {
        std::optional<QvBlocksParam> clearest;
        double clearestOnPrint = 0;
        if (gridOnPrint) {
            clearest = grid;
            clearestOnPrint = clarityOnPrint(grid);
        }
        for (const int by : moves) {
            QvBlocksParam found;
            if (! onPrint(found, movedSide(rect, end, by), redrawings + 1))
                continue;
            if (const double clarity = clarityOnPrint(found); ! clearest || clarity > clearestOnPrint) {
                clearest = found;
                clearestOnPrint = clarity;
            }
        }
        if (clearest)
            grid = *clearest;
        return clearest.has_value();
    }

    // The quality of a grid where the search may find nothing else: no rectangle's preference for where a grid
    // begins and ends weighs in. A grid's gap is its length's share rounded, and its items' places spread the rest,
    // so the gap may be a pixel off what the length alone allows.
    double clarityOnPrint(const QvBlocksParam& grid) const {
        const auto exactly = [](const QvBlocksAxis& axis) {
            return QvBlocksSearchAxis{.start = QvSearchRange::exactly(axis.start),
                                      .end = QvSearchRange::exactly(axis.end),
                                      .size = QvSearchRange::exactly(axis.length()),
                                      .itemSize = QvSearchRange::exactly(axis.size),
                                      .number = QvSearchRange::exactly(axis.number),
                                      .gap = QvSearchRange::around(axis.gap, 1)};
        };
        QvBlocksParam same;
        return find_(same, gray_, {exactly(grid.x), exactly(grid.y)}) ? qvBlocksQuality(same) : qvBlocksQuality(grid);
    }

    const cv::Mat& gray_;
    const QvDrawnRanges& rangesOf_;
    QvGridFind find_;
};

}  // namespace

bool qvFindDrawnGrid(QvBlocksParam& grid, const cv::Mat& gray, const cv::Rect& drawn, const QvDrawnRanges& rangesOf,
                     QvGridFind find, std::initializer_list<QvAxis> countAxes) {
    const auto foundOn = [&](QvBlocksParam& found, const cv::Mat& image) {
        const DrawnSearch search(image, rangesOf, find);
        return search.onPrint(found, drawn) &&
               std::ranges::all_of(countAxes, [&](QvAxis axis) { return search.settleCount(found, drawn, axis); });
    };
    if (! foundOn(grid, gray))
        return false;
    // A rectangle drawn loosely around options beside the frame of their box takes in the frame's line, and one
    // side of the grid may lean on it instead of on the options' edges: blocks far larger than the options then
    // take a pencil mark for a faint one, or none. The grid is searched again with the line wiped out, and kept where
    // nothing is found without it, or the grid found still ends on the line's place.
    if (const std::optional<QvRuledSide> rule = qvRuledSideOfGrid(gray, grid)) {
        QvBlocksParam inside;
        if (foundOn(inside, qvWithoutRule(gray, *rule, qvGrowRect(drawn, kWipedMargin))) &&
            ! qvGridSideOnRule(inside, *rule))
            grid = inside;
    }
    return true;
}

bool qvFindDrawnBlocks(QvBlocksParam& blocks, const cv::Mat& gray, const cv::Rect& rect, QV_BLOCK_ORDER order,
                       int groups, int items) {
    const bool rows = order == QV_BLOCK_ORDER_ROWS;
    const auto rangesOf = [&](const cv::Rect& drawn) {
        QvBlocksSearchParam ranges;
        qvMakeBlocksSearchParam(ranges, drawn, rows ? items : groups, rows ? groups : items);
        return ranges;
    };
    return qvFindDrawnGrid(blocks, gray, rect, rangesOf, qvFullFillingBlockFind2, {QvAxis::X, QvAxis::Y});
}
