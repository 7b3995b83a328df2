#include "imaging/masked_sums.h"

#include <gtest/gtest.h>
#include <opencv2/core.hpp>

#include <algorithm>
#include <cstdint>

namespace {

LwcvMaskedSums summedOneByOne(const cv::Mat1b& image, const cv::Mat1b& other, const cv::Mat1b& mask, uchar floor) {
    LwcvMaskedSums sums;
    for (int y = 0; y < image.rows; ++y) {
        for (int x = 0; x < image.cols; ++x) {
            const std::int64_t v = std::max(image(y, x), floor) & mask(y, x);
            sums.levels += v;
            sums.squares += v * v;
            sums.products += v * other(y, x);
        }
    }
    return sums;
}

// Parts of larger images, so that rows do not follow each other in memory and a row's last pixels lie at its end.
cv::Mat1b partOf(cv::Size size, cv::RNG& random, int low, int high) {
    cv::Mat1b whole(size + cv::Size(13, 4));
    random.fill(whole, cv::RNG::UNIFORM, low, high);
    return whole(cv::Rect({5, 2}, size));
}

TEST(MaskedSums, AreTheSumsOfEachPixelAtEveryWidth) {
    cv::RNG random(7);
    for (const int width : {1, 2, 15, 16, 17, 31, 32, 33, 47, 100, 203}) {
        for (const int floor : {0, 90, 255}) {
            const cv::Size size(width, 9);
            const cv::Mat1b image = partOf(size, random, 0, 256);
            const cv::Mat1b other = partOf(size, random, 0, 256);
            cv::Mat1b mask = partOf(size, random, 0, 2) * 255;
            mask(0, width - 1) = 0x5a;  // masked bit by bit, not only kept or dropped
            const LwcvMaskedSums wanted = summedOneByOne(image, other, mask, static_cast<uchar>(floor));
            const LwcvMaskedSums sums = lwcvMaskedSums(image, other, mask, static_cast<uchar>(floor));
            SCOPED_TRACE(testing::Message() << "width " << width << ", floor " << floor);
            EXPECT_EQ(sums.levels, wanted.levels);
            EXPECT_EQ(sums.squares, wanted.squares);
            EXPECT_EQ(sums.products, wanted.products);
        }
    }
}

TEST(MaskedSums, DoNotOverflowOnALargeWhitePatch) {
    const cv::Mat1b white(600, 600, 255);
    const LwcvMaskedSums sums = lwcvMaskedSums(white, white, white, 0);
    const std::int64_t pixels = 600 * 600;
    EXPECT_EQ(sums.levels, pixels * 255);
    EXPECT_EQ(sums.squares, pixels * 255 * 255);
    EXPECT_EQ(sums.products, pixels * 255 * 255);
}

}  // namespace
