#include "imaging/bilevel.h"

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
