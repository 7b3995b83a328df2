#include "workflow/scanner/dib.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>

namespace {

// Every byte after the header holds its own offset from there, modulo 251.
std::vector<std::uint8_t> bitmap(std::int32_t width, std::int32_t height, std::uint16_t bits, std::size_t size) {
    std::vector<std::uint8_t> bytes(40);
    std::memcpy(&bytes[4], &width, sizeof width);
    std::memcpy(&bytes[8], &height, sizeof height);
    std::memcpy(&bytes[14], &bits, sizeof bits);
    for (std::size_t i = 0; i < size; ++i)
        bytes.push_back(i % 251);
    return bytes;
}

}  // namespace

TEST(Dib, RowsArePaddedAndMayRunEitherWay) {
    cv::Mat image;
    ASSERT_TRUE(qvDibToMat(image, bitmap(2, 2, 24, 16)));
    EXPECT_EQ(image.at<cv::Vec3b>(0, 1), cv::Vec3b(11, 12, 13));
    ASSERT_TRUE(qvDibToMat(image, bitmap(2, -2, 24, 16)));
    EXPECT_EQ(image.at<cv::Vec3b>(0, 1), cv::Vec3b(3, 4, 5));
    ASSERT_TRUE(qvDibToMat(image, bitmap(1, 1, 8, 1028)));
    EXPECT_EQ(image.at<cv::Vec3b>(0, 0), cv::Vec3b(80, 81, 82));  // entry 1024 % 251 = 20
}

TEST(Dib, RefusesOtherDepthsAndImpossibleSizes) {
    for (const auto& bytes : {bitmap(2, 2, 24, 15), bitmap(2, 2, 32, 99), bitmap(8, 1, 1, 99), bitmap(1, 1, 8, 1000),
                              bitmap(-2, 2, 24, 99), bitmap(0, 2, 24, 99), bitmap(2, INT_MIN, 24, 99),
                              bitmap(0x55555556, 2, 24, 99), std::vector<std::uint8_t>(39)}) {
        cv::Mat image;
        EXPECT_FALSE(qvDibToMat(image, bytes));
    }
}
