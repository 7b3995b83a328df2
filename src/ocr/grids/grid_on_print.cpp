#include "ocr/grids/grid_on_print.h"

#include <algorithm>

#include "foundation/check.h"
#include "ocr/grids/block_edges.h"
#include "ocr/grids/rects.h"

namespace {

constexpr int kEdgeMargin = 3;   // pixels of paper that the edge filter needs beside the outermost block
constexpr int kFewestLines = 3;  // of fewer, no line can be told to be the odd one
// A line's contrast is held against that of the grid's strong lines, which a fifth of them reach: a grid squeezed or
// stretched between the lines of print may have no more than half of its own on them. Lines of options, filled in
// or not, show much the same contrast, and one that stands on them keeps well over this share.
constexpr double kStrongLines = 0.8;
constexpr double kPrintedShare = 0.5;
// A line beside the grid is looked for so far either side of where the grid's pitch puts it, since a grid found a
// pixel longer or shorter than the print puts it some pixels off; it is inside the drawing if its clearest place is.
constexpr int kLeastReach = 2;
constexpr int kReachOfPitch = 6;

// A line of the grid's blocks across `axis` that begins at `start`.
QvBlocksParam lineAt(QvBlocksParam grid, QvAxis axis, int start) {
    QvBlocksAxis& lines = qvAxisOf(grid, axis);
    lines = {.start = start, .end = start + lines.size - 1, .size = lines.size, .number = 1, .gap = lines.gap};
    return grid;
}

cv::Rect bounds(const QvBlocksParam& grid) {
    return {grid.x.start, grid.y.start, grid.x.length(), grid.y.length()};
}

double strongLine(std::vector<double> contrasts) {
    if (contrasts.empty())
        return 0;
    const auto strong =
        contrasts.begin() + static_cast<std::ptrdiff_t>(kStrongLines * static_cast<double>(contrasts.size() - 1));
    std::ranges::nth_element(contrasts, strong);
    return *strong;
}

}  // namespace

std::vector<double> qvGridLineContrasts(const cv::Mat& gray, const QvBlocksParam& grid, QvAxis axis) {
    QV_ASSERT(! gray.empty() && gray.type() == CV_8UC1);
    const cv::Size block(grid.x.size, grid.y.size);
    const cv::Rect area = qvClipRect(qvGrowRect(bounds(grid), kEdgeMargin), gray.size());
    const QvBlocksAxis& lines = qvAxisOf(grid, axis);
    std::vector<double> contrasts(std::max(lines.number, 0), 0.0);
    if (area.empty() || block.width <= 0 || block.height <= 0)
        return contrasts;
    const cv::Point first = cv::Point(grid.x.start, grid.y.start) - area.tl();
    if (first.x < 0 || first.y < 0)
        return contrasts;
    const cv::Rect corners(first, cv::Point(grid.x.itemStart(grid.x.number - 1), grid.y.itemStart(grid.y.number - 1)) -
                                      area.tl() + cv::Point(1, 1));
    const cv::Mat1f map = QvBlockEdges(gray(area), block, block, corners).scoreMap(block);
    const QvBlocksAxis& across = qvAxisOf(grid, qvAcross(axis));
    for (int line = 0; line < lines.number; ++line) {
        const int position = lines.itemStart(line);
        double sum = 0;
        for (int item = 0; item < across.number; ++item) {
            const int other = across.itemStart(item);
            const cv::Point corner = (axis == QvAxis::X ? cv::Point(position, other) : cv::Point(other, position)) -
                                     cv::Point(grid.x.start, grid.y.start);
            if (corner.x < map.cols && corner.y < map.rows)
                sum += map(corner);
        }
        contrasts[line] = sum / std::max(across.number, 1);
    }
    return contrasts;
}

std::optional<QvGridEnd> qvGridEndOffPrint(const cv::Mat& gray, const QvBlocksParam& grid) {
    for (const QvAxis axis : {QvAxis::X, QvAxis::Y}) {
        if (qvAxisOf(grid, axis).number < kFewestLines)
            continue;
        const std::vector<double> contrasts = qvGridLineContrasts(gray, grid, axis);
        const double least = kPrintedShare * strongLine(contrasts);
        if (std::ranges::any_of(contrasts, [&](double contrast) { return contrast < least; }))
            return QvGridEnd{axis, contrasts.back() < contrasts.front()};
    }
    return std::nullopt;
}

bool qvPrintBesideGrid(const cv::Mat& gray, const QvBlocksParam& grid, QvAxis axis, bool last, const cv::Rect& drawn) {
    const QvBlocksAxis& lines = qvAxisOf(grid, axis);
    const int pitch = cvRound(lines.pitch());
    const int reach = std::max(kLeastReach, pitch / kReachOfPitch);
    const int expected = last ? lines.itemStart(lines.number - 1) + pitch : lines.itemStart(0) - pitch;
    const cv::Rect page({}, gray.size());
    std::optional<QvBlocksParam> clearest;
    double clearestContrast = 0;
    for (int start = expected - reach; start <= expected + reach; ++start) {
        const QvBlocksParam line = lineAt(grid, axis, start);
        if ((bounds(line) & page) != bounds(line))
            continue;
        const double contrast = qvGridLineContrasts(gray, line, axis).front();
        if (! clearest || contrast > clearestContrast) {
            clearest = line;
            clearestContrast = contrast;
        }
    }
    return clearest && (bounds(*clearest) & drawn) == bounds(*clearest) &&
           clearestContrast >= kPrintedShare * strongLine(qvGridLineContrasts(gray, grid, axis));
}
