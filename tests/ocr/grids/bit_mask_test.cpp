#include "ocr/grids/bit_mask.h"

#include <gtest/gtest.h>
#include <opencv2/core.hpp>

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

}  // namespace
