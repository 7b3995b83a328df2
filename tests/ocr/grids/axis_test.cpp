#include "ocr/grids/axis.h"

#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>

namespace {

cv::Mat areaProfile(const cv::Mat& image, QvAxis axis) {
    cv::Mat profile;
    cv::resize(image, profile, axis == QvAxis::X ? cv::Size(image.cols, 1) : cv::Size(1, image.rows), 0, 0,
               cv::INTER_AREA);
    return profile.reshape(1, 1);
}

// Means that end in exactly a half, which OpenCV rounds in floats, and so not always to the even neighbour.
TEST(Profile, AHalfRoundsAsAreaInterpolationRoundsIt) {
    cv::Mat1b column(98, 1, uchar{0});
    column.rowRange(0, 7).setTo(255);
    column(97) = 28;  // a mean of 18.5
    cv::Mat1s row(1, 98, short{0});
    row.colRange(0, 49).setTo(7);  // a mean of 3.5
    const struct {
        cv::Mat image;
        QvAxis axis;
        int mean;
    } cases[] = {{column, QvAxis::X, 19}, {row, QvAxis::Y, 3}};
    for (const auto& [image, axis, mean] : cases) {
        const cv::Mat profile = qvProfile(image, axis);
        ASSERT_EQ(profile.type(), image.type());
        ASSERT_EQ(profile.total(), 1U);
        cv::Mat1i value;
        profile.convertTo(value, CV_32S);
        EXPECT_EQ(value(0), mean) << image.size();
        EXPECT_EQ(cv::countNonZero(profile != areaProfile(image, axis)), 0) << image.size();
    }
}

TEST(Profile, IsAreaInterpolationForEveryDepthAndAxis) {
    cv::RNG random(7);
    for (const int type : {CV_8UC1, CV_16SC1}) {
        for (int trial = 0; trial < 400; ++trial) {
            cv::Mat image(random.uniform(1, 120), random.uniform(1, 120), type);
            if (type == CV_8UC1)
                random.fill(image, cv::RNG::UNIFORM, 0, 256);
            else
                random.fill(image, cv::RNG::UNIFORM, -2000, 2000);
            for (const QvAxis axis : {QvAxis::X, QvAxis::Y}) {
                const cv::Mat profile = qvProfile(image, axis);
                const cv::Mat expected = areaProfile(image, axis);
                ASSERT_EQ(profile.size(), expected.size());
                ASSERT_EQ(profile.type(), expected.type());
                ASSERT_EQ(cv::countNonZero(profile != expected), 0)
                    << "type " << type << ", " << image.size() << ", trial " << trial;
            }
        }
    }
}

}  // namespace
