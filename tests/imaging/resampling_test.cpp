// The fast warp and blur stand in for OpenCV's, and must not differ from them by a single level.
#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>

#include "imaging/warp.h"
#include "imaging/window_sums.h"

namespace {

cv::Mat noise(cv::Size size, int type) {
    cv::Mat image(size, type);
    cv::RNG(1).fill(image, cv::RNG::UNIFORM, 0, 256);
    return image;
}

TEST(Resampling, WarpGivesOpenCvsPixels) {
    const cv::Scalar border(255, 128, 7);
    cv::RNG random(2);
    for (int trial = 0; trial < 200; ++trial) {
        const cv::Size size(random.uniform(1, 150), random.uniform(1, 40));
        const cv::Mat source = noise({140, 50}, trial % 2 ? CV_8UC1 : CV_8UC3)({3, 2, random.uniform(1, 130), 45});
        const double angle = 90 * (trial / 2 % 4) + random.uniform(-4.0, 4.0);
        cv::Mat1d map = cv::getRotationMatrix2D({60, 20}, angle, random.uniform(0.92, 1.08));
        map(0, 2) += random.uniform(-20.0, 20.0);
        cv::Mat expected;
        cv::Mat warped;
        cv::warpAffine(source, expected, map, size, cv::INTER_LINEAR, cv::BORDER_CONSTANT, border);
        lwcvWarpAffine(source, warped, map, size, border);
        ASSERT_EQ(cv::norm(warped, expected, cv::NORM_INF), 0) << "trial " << trial;
    }
}

TEST(Resampling, WarpIntoAPartOfAnImageLeavesTheRestAsItWas) {
    const cv::Rect part(4, 3, 120, 45);
    const cv::Mat1d map = cv::getRotationMatrix2D({60, 20}, 1, 1);
    for (const int type : {CV_8UC1, CV_8UC3}) {
        const cv::Mat source = noise({140, 50}, type);
        cv::Mat expected(60, 150, type, cv::Scalar::all(9));
        cv::Mat image = expected.clone();
        cv::Mat view = expected(part);
        cv::warpAffine(source, view, map, part.size(), cv::INTER_LINEAR, cv::BORDER_CONSTANT, cv::Scalar::all(255));
        view = image(part);
        lwcvWarpAffine(source, view, map, part.size(), cv::Scalar::all(255));
        EXPECT_EQ(cv::norm(image, expected, cv::NORM_INF), 0) << type;
    }
}

TEST(Resampling, BlurGivesOpenCvsPixels) {
    const cv::Mat page = noise({101, 67}, CV_8UC1) | 0x80;
    for (const cv::Mat& image : {page, page({2, 30, 48, 33}), page({50, 0, 1, 3}).clone()}) {
        // 255 pixels are the most whose rounded sums fit 16 bits; no 16-bit reciprocal of 203 is near enough.
        for (const cv::Size window : {cv::Size(1, 1), {7, 1}, {1, 7}, {9, 9}, {21, 1}, {19, 21}, {15, 17}, {7, 29}}) {
            cv::Mat expected;
            cv::blur(image, expected, window);
            EXPECT_EQ(cv::norm(lwcvBlur(image, window), expected, cv::NORM_INF), 0) << window << image.size();
        }
    }
}

// Widths up to 33 share their columns out among passes of up to eight in every way, or take the running totals of
// the wider windows; the white strips fill the narrowest sums to their last level, where the totals wrap around.
TEST(Resampling, WindowSumsAreThoseOfTheIntegralImage) {
    const cv::Mat page = noise({101, 67}, CV_8UC1);
    const cv::Mat white(3, 300, CV_8UC1, cv::Scalar(255));
    std::vector<std::pair<cv::Mat, cv::Size>> cases{{white, {257, 1}}, {white, {258, 2}}, {white.t(), {1, 257}}};
    for (int width = 1; width <= 33; ++width) {
        cases.emplace_back(page, cv::Size(width, 1 + width % 5));
        cases.emplace_back(page({3, 5, 60, 40}), cv::Size(width, 7));
    }
    for (const auto& [image, window] : cases) {
        cv::Mat1i integral;
        cv::integral(image, integral, CV_32S);
        const cv::Size places = image.size() - window + cv::Size(1, 1);
        const auto corner = [&](int x, int y) { return integral(cv::Rect({x, y}, places)); };
        const cv::Mat1i expected =
            corner(window.width, window.height) - corner(window.width, 0) - corner(0, window.height) + corner(0, 0);
        EXPECT_EQ(cv::norm(lwcvWindowSums(image, window), expected, cv::NORM_INF), 0) << window << image.size();
    }
}

}  // namespace
