#include "ocr/grids/bit_mask.h"

#include <gtest/gtest.h>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <vector>

namespace {

// Widths around a whole number of words, where the edge of the mask is easiest to get wrong.
TEST(BitMask, MorphologyIsThatOfPlainMasks) {
    cv::RNG random(1);
    for (const int width : {1, 63, 64, 65, 128, 150}) {
        for (int trial = 0; trial < 40; ++trial) {
            cv::Mat1b levels(20, width);
            random.fill(levels, cv::RNG::UNIFORM, 0, 256);
            cv::Mat plain = qvMaskAbove(levels, random.uniform(0, 256));
            QvBitMask bits(plain);
            const QvAxis axis = trial % 2 ? QvAxis::X : QvAxis::Y;
            const QvOutside outside = trial / 2 % 2 ? QvOutside::Blank : QvOutside::Ignored;
            const int length = 2 * random.uniform(1, QvBitMask::kMaxLength / 2 + 1) + 1;
            qvCloseMask(plain, qvAlong(qvAcross(axis), 3), QvOutside::Ignored);
            bits.close(qvAcross(axis), 3);
            qvOpenMask(plain, qvAlong(axis, length), outside);
            bits.open(axis, length, outside);
            qvDilateMask(plain, qvAlong(axis, 3));
            bits.dilate(axis, 3);
            ASSERT_EQ(cv::countNonZero(plain != (bits.pixels() > 0)), 0) << width << ", trial " << trial;
        }
    }
}

// A frame with a shape in its hole, two squares that meet at a corner, and a line along the right edge.
TEST(BitMask, ShapesAreBoundedAsByTheirOuterContours) {
    cv::Mat1b mask = cv::Mat1b::zeros(40, 70);
    cv::rectangle(mask, cv::Rect(2, 2, 30, 30), 255);
    mask(cv::Rect(10, 10, 5, 5)) = 255;
    mask(cv::Rect(40, 0, 3, 3)) = 255;
    mask(cv::Rect(43, 3, 3, 3)) = 255;
    mask(cv::Rect(69, 5, 1, 35)) = 255;
    const std::vector<cv::Rect> expected{{10, 10, 5, 5}, {69, 5, 1, 35}, {2, 2, 30, 30}, {40, 0, 6, 6}};
    EXPECT_EQ(QvBitMask(mask).shapeBounds(), expected);

    cv::RNG random(2);
    for (const int width : {1, 2, 63, 64, 65, 129}) {
        for (int trial = 0; trial < 20; ++trial) {
            cv::Mat1b levels(30, width);
            random.fill(levels, cv::RNG::UNIFORM, 0, 256);
            const cv::Mat noise = qvMaskAbove(levels, random.uniform(0, 256));
            std::vector<cv::Rect> outlines;
            for (const auto& outline : qvOuterContours(noise))
                outlines.push_back(cv::boundingRect(outline));
            EXPECT_EQ(QvBitMask(noise).shapeBounds(), outlines) << width << ", trial " << trial;
        }
    }
}

}  // namespace
