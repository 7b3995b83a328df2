#include "imaging/image_helpers.h"

#include <gtest/gtest.h>

namespace {

std::vector<uchar> pixelsOf(const cv::Mat& image) {
    return image.clone().reshape(1, 1);
}

TEST(ImageHelpers, StretchMakesInkBlackAndPaperWhite) {
    // Of 100 pixels, `inkCount` are ink, one is a probe and the rest paper.
    const struct {
        const char* name;
        int ink, inkCount, paper, probe, stretchedProbe;
    } cases[] = {
        {"the darkest 2 % set the black", 40, 3, 211, 125, 128},
        {"with less ink, its commonest level does", 50, 2, 221, 135, 128},
        {"a pale scan keeps its black", 100, 30, 171, 50, 0},
        {"paper too close to the ink is no peak", 20, 5, 60, 30, 32},
    };
    for (const auto& c : cases) {
        cv::Mat1b image(10, 10, static_cast<uchar>(c.paper));
        std::fill_n(image.begin(), c.inkCount, c.ink);
        image(9, 9) = static_cast<uchar>(c.probe);
        lwcvStretchContrast(image, image, kDarkPixelRatio);
        EXPECT_NEAR(image(9, 9), c.stretchedProbe, 1) << c.name;
    }
}

TEST(ImageHelpers, StretchIsTheInksSubtractionAndTheScaledConversionOfOpenCvAtEveryLevel) {
    // Paper at 200 with 300 pixels of ink at 40 among 40 x 261, so that the darkest 2 % end at the ink. One row holds
    // every other level, but those beside the paper's, which would move its peak; of the three levels around the
    // paper's, which hold it alike, the first is the peak. Rows of 261 are both stretched many levels at a time and
    // one by one.
    constexpr int kInk = 40;
    constexpr int kPaper = 200;
    cv::Mat1b page(40, 261, static_cast<uchar>(kPaper));
    for (int level = 0; level < 256; ++level)
        page(0, level) = static_cast<uchar>(std::abs(level - kPaper) <= 2 ? kPaper : level);
    std::fill_n(page.begin() + page.cols, 300, static_cast<uchar>(kInk));
    cv::Mat expected;
    cv::subtract(page, cv::Scalar(kInk), expected);
    expected.convertTo(expected, CV_8UC1, 255.0 / (kPaper - 1 - kInk));
    cv::Mat stretched;
    lwcvStretchContrast(page, stretched, kDarkPixelRatio);
    EXPECT_EQ(cv::countNonZero(stretched != expected), 0);
    lwcvStretchContrast(page, page, kDarkPixelRatio);
    EXPECT_EQ(cv::countNonZero(page != expected), 0);
}

TEST(ImageHelpers, FaintPrintIsDeepenedAndAnyOtherPageLeftAsItIs) {
    // Of 100 pixels, `printCount` are print, `pencilCount` pencil at 40, one a probe and the rest paper at 240.
    const struct {
        const char* name;
        int print, printCount, pencilCount, probe, deepenedProbe;
    } cases[] = {
        {"black print is left as it is", 60, 10, 3, 195, 195},
        {"so is red print", 170, 10, 3, 195, 195},
        {"pale print goes as far from the paper as black print", 195, 10, 3, 195, 120},
        {"however dark its pencil", 195, 8, 6, 195, 120},
        {"bare paper is left as it is", 240, 0, 0, 230, 230},
    };
    for (const auto& c : cases) {
        cv::Mat1b image(10, 10, uchar{240});
        std::fill_n(image.begin(), c.printCount, c.print);
        std::fill_n(image.begin() + c.printCount, c.pencilCount, 40);
        image(9, 9) = static_cast<uchar>(c.probe);
        const cv::Mat1b deepened = lwcvDeepenFaintPrint(image);
        EXPECT_NEAR(deepened(9, 9), c.deepenedProbe, 1) << c.name;
        EXPECT_EQ(deepened.data == image.data, c.probe == c.deepenedProbe) << c.name;
    }
}

TEST(ImageHelpers, HistogramCountsEveryPixelOfAPartOnce) {
    cv::Mat1b image(9, 101);
    cv::RNG(5).fill(image, cv::RNG::UNIFORM, 0, 256);
    // Runs of one level, as on paper, of lengths about that of a run counted at once, beginning all along one.
    for (int y = 0; y < image.rows; ++y)
        image.row(y).colRange(3 * y, 3 * y + 28 + y) = 255 - y % 2;
    image.row(0).colRange(0, 31) = 255;
    image(0, 31) = 7;                     // a run of 32 but for its last pixel
    image.row(0).colRange(32, 64) = 9;    // one all of one level
    image.row(0).colRange(64, 96) = 200;  // one that ends as it begins, with a few others between
    image(0, 70) = 1;
    image(0, 81) = 200 - 1;
    for (const cv::Rect part : {cv::Rect(0, 0, 101, 9), cv::Rect(0, 0, 64, 9), cv::Rect(1, 2, 77, 5),
                                cv::Rect(5, 1, 33, 8), cv::Rect(4, 3, 1, 1)}) {
        LwcvHistogram expected{};
        for (const uchar level : pixelsOf(image(part)))
            ++expected[level];
        EXPECT_EQ(lwcvHistogram(image(part)), expected) << part;
    }
}

TEST(ImageHelpers, MedianIsThePixelInTheMiddleOfTheSortedOnes) {
    cv::Mat1b image(7, 11);
    cv::RNG(8).fill(image, cv::RNG::UNIFORM, 0, 256);
    for (const cv::Rect part : {cv::Rect(0, 0, 11, 7), cv::Rect(2, 1, 4, 3), cv::Rect(5, 5, 1, 1)}) {
        std::vector<uchar> sorted = pixelsOf(image(part));
        std::ranges::sort(sorted);
        EXPECT_EQ(lwcvMedianLevel(lwcvHistogram(image(part))), sorted[sorted.size() / 2]) << part;
    }
    EXPECT_EQ(lwcvMedianLevel({}), 0);
}

// A grey page of a width that leaves pixels past the last whole block of a row, tinted by one unit of one channel at
// one place: first, inside a block, at a block's edge, past the last block, and in the last row.
TEST(ImageHelpers, AGreyPageIsToldFromOneTintedAnywhere) {
    cv::Mat3b page(5, 37);
    cv::RNG(3).fill(page.reshape(1), cv::RNG::UNIFORM, 0, 256);
    for (int y = 0; y < page.rows; ++y) {
        for (int x = 0; x < page.cols; ++x)
            page(y, x) = cv::Vec3b::all(page(y, x)[0]);
    }
    EXPECT_TRUE(lwcvIsGreyAllOver(page));
    const struct {
        cv::Point at;
        int channel;
    } tints[] = {{{0, 0}, 0}, {{7, 1}, 1}, {{15, 2}, 2}, {{16, 2}, 0}, {{33, 3}, 1}, {{36, 4}, 2}};
    for (const auto& [at, channel] : tints) {
        cv::Mat3b tinted = page.clone();
        uchar& level = tinted(at)[channel];
        level = level == 255 ? 254 : level + 1;
        EXPECT_FALSE(lwcvIsGreyAllOver(tinted)) << at << " channel " << channel;
    }
}

TEST(ImageHelpers, CropTurnsARectangleUprightAndReportsTheMap) {
    cv::Mat1b image(100, 100, uchar{0});
    image(cv::Rect(60, 40, 20, 10)) = 200;  // top left, for a reader whose head leans to the right
    cv::Mat1b cut;
    cv::Mat transform;
    lwcvCropRotatedRect(image, {{60, 80}, cv::Size2f(80, 40), 90}, cut, {40, 20}, kPaperWhite, &transform);
    EXPECT_EQ(cut(5, 2), 200);
    EXPECT_EQ(cut(15, 2), 0);
    EXPECT_EQ(cut(5, 35), 255) << "beyond the image";
    EXPECT_LT(cv::norm(lwcvTransformPoint(transform, {80, 40})), 1e-3);
}

TEST(ImageHelpers, CropLosesNoInkOfAFinerScanAndStaysInPlace) {
    // A line every `period` rows. At 1.5 source rows to a pixel, bilinear sampling alone would see a quarter of each
    // line where a third of the area is ink, and make the hatching paler than at 2 or 3.
    const struct {
        float factor;
        int period;
    } cases[] = {{1.5F, 3}, {2, 2}, {3, 3}};
    for (const auto& c : cases) {
        cv::Mat1b hatched(300, 300, uchar{255});
        for (int y = 1; y < hatched.rows; y += c.period)
            hatched.row(y) = 0;
        hatched(cv::Rect(150, 0, 150, 300)) = 0;
        cv::Mat1b cut;
        lwcvCropRotatedRect(hatched, {{149.5, 150}, cv::Size2f(40, 40) * c.factor, 0}, cut, {40, 40}, kPaperWhite);
        const double gray = 255.0 * (c.period - 1) / c.period;
        EXPECT_NEAR(cut(20, 10), gray, 1) << c.factor;
        EXPECT_NEAR(cut(21, 10), gray, 1) << c.factor;
        EXPECT_NEAR(cv::sum(cut.row(20))[0] / gray, 20.5, 0.1)
            << c.factor << ": the edge lies in the middle of pixel 20";
    }
}

TEST(ImageHelpers, BlendsInPlaceByAlpha) {
    cv::Mat back(1, 3, CV_8UC3, cv::Scalar(10, 20, 30));
    const cv::Mat fore =
        (cv::Mat4b(1, 3) << cv::Vec4b(9, 9, 9, 0), cv::Vec4b(1, 2, 3, 255), cv::Vec4b(255, 0, 30, 128));
    lwcvAlphaBlend(back, back, 1, fore);
    EXPECT_EQ(pixelsOf(back), (std::vector<uchar>{10, 20, 30, 1, 2, 3, 133, 10, 30}));
}

TEST(ImageHelpers, ReportsWhatItCannotUse) {
    cv::Mat gray;
    EXPECT_FALSE(lwcvToGray(cv::Mat(2, 2, CV_16UC1), gray));
    ASSERT_TRUE(lwcvToGray(cv::Mat::zeros(5, 7, CV_8UC4), gray));
    cv::Rect bounds;
    EXPECT_FALSE(lwcvNonZeroBoundingRect(gray, bounds));
    gray.at<uchar>(4, 2) = 1;
    EXPECT_TRUE(lwcvNonZeroBoundingRect(gray, bounds));
    EXPECT_EQ(bounds, cv::Rect(2, 4, 1, 1));
}

}  // namespace
