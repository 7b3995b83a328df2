// The direct encoder stands in for OpenCV's, and must write the very same file.
#include "imaging/jpeg_encoder.h"

#include <gtest/gtest.h>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "imaging/direct_decoders.h"

namespace {

cv::Mat inColour(const cv::Mat& grey) {
    cv::Mat colour;
    cv::cvtColor(grey, colour, cv::COLOR_GRAY2BGR);
    return colour;
}

cv::Mat pattern(cv::Size size, int type) {
    cv::Mat image(size, type);
    cv::RNG(5).fill(image, cv::RNG::UNIFORM, 0, 256);
    image(cv::Rect(size.width / 4, size.height / 4, size.width / 2, size.height / 2)) = cv::Scalar(200, 40, 90);
    return image;
}

TEST(JpegEncoder, WritesOpenCvsBytes) {
    const cv::Mat page = pattern({850, 1100}, CV_8UC3);
    const struct {
        const char* name;
        cv::Mat image;
        int quality;
    } cases[] = {
        {"colour page", page, kLwcvJpegQuality},
        {"grey page", pattern({850, 1100}, CV_8UC1), kLwcvJpegQuality},
        // Sides that are no multiple of the blocks, of one or of two by two pixels.
        {"odd colour", pattern({37, 23}, CV_8UC3), kLwcvJpegQuality},
        {"odd grey", pattern({1, 17}, CV_8UC1), kLwcvJpegQuality},
        {"lower quality", pattern({64, 48}, CV_8UC3), 40},
        {"part of a page", page(cv::Rect(101, 33, 300, 211)), kLwcvJpegQuality},
        // Grey pages made colour take a road of their own.
        {"grey page in colour", inColour(pattern({850, 1100}, CV_8UC1)), kLwcvJpegQuality},
        {"odd grey in colour", inColour(pattern({37, 23}, CV_8UC1)), kLwcvJpegQuality},
        {"a grey column in colour", inColour(pattern({1, 17}, CV_8UC1)), 40},
        {"part of a grey page in colour", inColour(pattern({850, 1100}, CV_8UC1))(cv::Rect(3, 5, 301, 209)), 75},
    };
    for (const auto& c : cases) {
        Bytes file{1, 2, 3};
        ASSERT_TRUE(lwcvEncodeJpeg(c.image, file, c.quality)) << c.name;
        EXPECT_EQ(file, encodedAs(".jpg", c.image, {cv::IMWRITE_JPEG_QUALITY, c.quality})) << c.name;
    }
}

TEST(JpegEncoder, RefusesWhatTheFormatCannotHold) {
    Bytes file{1, 2, 3};
    EXPECT_FALSE(lwcvEncodeJpeg(cv::Mat(1, 65'501, CV_8UC1, cv::Scalar(128)), file));
    EXPECT_TRUE(file.empty());
    EXPECT_FALSE(lwcvEncodeJpeg(cv::Mat(0, 0, CV_8UC3), file));
}

}  // namespace
