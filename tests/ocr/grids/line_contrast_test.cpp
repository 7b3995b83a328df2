#include "ocr/grids/line_contrast.h"

#include <gtest/gtest.h>
#include <opencv2/core/utility.hpp>

#include <algorithm>

#include "imaging/window_sums.h"
#include "ocr/grids/axis.h"
#include "ocr/grids/masks.h"
#include "support/drawn_page.h"

namespace {

constexpr int kSmoothing = 7;
constexpr int kContrast = 40;

// Masks of 0 and 255, the size of the images they come from.
struct Contrast {
    cv::Mat1b horizontal;
    cv::Mat1b vertical;
};

Contrast contrastByRows(const cv::Mat1b& alongX, const cv::Mat1b& alongY, int minContrast) {
    Contrast contrast{cv::Mat1b(alongX.size()), cv::Mat1b(alongX.size())};
    qvLineContrastRows(alongX, alongY, minContrast, [&](int y, const uchar* horizontal, const uchar* vertical) {
        std::copy_n(horizontal, alongX.cols, contrast.horizontal[y]);
        std::copy_n(vertical, alongX.cols, contrast.vertical[y]);
    });
    return contrast;
}

// Both responses in full from filter2D, rounded and clipped to grey levels, then compared.
Contrast plainContrast(const cv::Mat1b& alongX, const cv::Mat1b& alongY, int minContrast) {
    const cv::Mat horizontal = qvFilterAlong(alongX, QvAxis::Y, qvLineTaps(), CV_8U);
    const cv::Mat vertical = qvFilterAlong(alongY, QvAxis::X, qvLineTaps(), CV_8U);
    return {qvMaskAbove(horizontal - vertical, minContrast), qvMaskAbove(vertical - horizontal, minContrast)};
}

void expectPlain(const cv::Mat1b& gray, const std::string& what) {
    const cv::Mat1b alongX = lwcvBlur(gray, {kSmoothing, 1});
    const cv::Mat1b alongY = lwcvBlur(gray, {1, kSmoothing});
    const Contrast contrast = contrastByRows(alongX, alongY, kContrast);
    const Contrast plain = plainContrast(alongX, alongY, kContrast);
    EXPECT_EQ(cv::countNonZero(contrast.horizontal != plain.horizontal), 0) << what;
    EXPECT_EQ(cv::countNonZero(contrast.vertical != plain.vertical), 0) << what;
}

// Scanner noise over frames and text puts many responses half way between two levels and near the contrast,
// where only OpenCV's own float sums decide. Without its optimised code they are summed another way.
TEST(LineContrast, IsThatOfTheRoundedResponsesOnANoisyPage) {
    DrawnPage page;
    page.frame({100, 100, 500, 300}, 3);
    page.frame({150, 500, 200, 120}, 1);
    page.fill({400, 500, 60, 4}, 90);
    page.text("Lines, letters and dots: 0123456789", {120, 700});
    cv::Mat noise(page.gray.size(), CV_16SC1);
    cv::RNG(11).fill(noise, cv::RNG::NORMAL, 0, 12);
    cv::Mat1b gray;
    cv::add(page.gray, noise, gray, cv::noArray(), CV_8U);
    for (const bool optimised : {true, false}) {
        cv::setUseOptimized(optimised);
        expectPlain(gray, optimised ? "optimised" : "plain OpenCV");
    }
    cv::setUseOptimized(true);
}

TEST(LineContrast, MirrorsAtTheEdgesOfSmallImages) {
    const cv::Size sizes[] = {{1, 1}, {2, 9}, {9, 2}, {5, 5}, {33, 17}};
    cv::RNG random(5);
    for (const cv::Size size : sizes) {
        cv::Mat1b gray(size);
        random.fill(gray, cv::RNG::UNIFORM, 0, 256);
        expectPlain(gray, cv::format("%d x %d", size.width, size.height));
    }
}

}  // namespace
