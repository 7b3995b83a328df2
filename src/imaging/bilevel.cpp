#include "imaging/bilevel.h"

#include <cstdint>

#include "foundation/check.h"
#include "platform/vector_clones.h"

// A row at a time, without a branch inside it, so that the test of a 1-bit scan, which has to see every pixel, runs
// on wide vectors; a grey scan is told apart within its first rows. One more than black or white is 1 or 0.
LW_VECTOR_CLONES bool lwcvIsBilevel(const cv::Mat& image) {
    if (image.type() != CV_8UC1 || image.empty())
        return false;
    for (int y = 0; y < image.rows; ++y) {
        const uchar* row = image.ptr<uchar>(y);
        uchar grey = 0;
        for (int x = 0; x < image.cols; ++x)
            grey |= static_cast<uchar>(static_cast<uchar>(row[x] + 1) > 1);
        if (grey != 0)
            return false;
    }
    return true;
}

// Borders are left out: a pixel there lacks a neighbour. White is any value but 0, as in a 1-bit scan. Every fourth
// row of a page holds thousands of black pixels, which tell the share as well as all of them, at a quarter of the time.
LW_VECTOR_CLONES double lwcvLoneBlackShare(const cv::Mat& bilevel) {
    constexpr int kRowStep = 4;
    QV_ASSERT(bilevel.type() == CV_8UC1);
    std::int64_t black = 0;
    std::int64_t lone = 0;
    for (int y = 1; y + 1 < bilevel.rows; y += kRowStep) {
        const uchar* above = bilevel.ptr<uchar>(y - 1);
        const uchar* row = bilevel.ptr<uchar>(y);
        const uchar* below = bilevel.ptr<uchar>(y + 1);
        int rowBlack = 0;
        int rowLone = 0;
        for (int x = 1; x + 1 < bilevel.cols; ++x) {
            const int isBlack = row[x] == 0;
            rowBlack += isBlack;
            rowLone += isBlack & (above[x] != 0) & (below[x] != 0) & (row[x - 1] != 0) & (row[x + 1] != 0);
        }
        black += rowBlack;
        lone += rowLone;
    }
    return black == 0 ? 0 : static_cast<double>(lone) / static_cast<double>(black);
}
