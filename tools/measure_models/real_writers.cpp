#include <opencv2/imgproc.hpp>

#include <stdexcept>

#include "imaging/image_helpers.h"
#include "ocr/grids/rects.h"
#include "ocr/identity/handwritten_numeral_box.h"
#include "readings.h"

namespace {

constexpr int kDigits = 10;

// Pixels at 100 dpi.
const cv::Size kCell(36, 40);
const cv::Point kFirstCell(30, 30);
const cv::Rect kTileInCell(2, 4, 33, 33);
constexpr int kDrawnMargin = 6;

// One column of tiles, as a row of cells that reads 0123456789.
cv::Mat printRow(const cv::Mat& column) {
    cv::Mat page(kCell.height + 2 * kFirstCell.y, kDigits * kCell.width + 2 * kFirstCell.x, CV_8U, kPaperWhite);
    for (int digit = 0; digit < kDigits; ++digit) {
        const cv::Point corner = kFirstCell + cv::Point(digit * kCell.width, 0);
        const cv::Mat tile = column.rowRange(digit * column.cols, (digit + 1) * column.cols);
        cv::resize(tile, page(kTileInCell + corner), kTileInCell.size(), 0, 0, cv::INTER_AREA);
        cv::rectangle(page, corner, corner + cv::Point(kCell), cv::Scalar(0));
    }
    lwcvStretchContrast(page, page, kDarkPixelRatio);
    return page;
}

}  // namespace

std::vector<Sample> cellsOfRealWriters(const cv::Mat& tiles) {
    const int side = tiles.rows / kDigits;
    const cv::Rect drawn = qvGrowRect({kFirstCell, cv::Size(kDigits * kCell.width, kCell.height)}, kDrawnMargin);
    std::vector<Sample> cells;
    for (int x = 0; x + side <= tiles.cols; x += side) {
        const cv::Mat page = printRow(tiles.colRange(x, x + side));
        QvHandwrittenNumberInfo row;
        if (! qvHandwrittenNumeralBoxDiscernInRect(row, page, drawn, /*direction=*/1, kDigits))
            throw std::runtime_error("a row of cells was not found");
        for (int digit = 0; digit < kDigits; ++digit)
            cells.push_back({page(row.itemPos[digit]), std::to_string(digit)});
    }
    return cells;
}
