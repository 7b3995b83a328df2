// The pages of a model paper, cut from the scan that the operator frames them on.
#include "workflow/page_framing.h"

#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>

#include "sheets/sheets.h"

namespace {

// Grey levels by which two pages differ, on average over every pixel.
double meanDifference(const cv::Mat& page, const cv::Mat& grey) {
    cv::Mat pageGrey = page;
    if (page.channels() != 1)
        cv::cvtColor(page, pageGrey, cv::COLOR_BGR2GRAY);
    return cv::norm(pageGrey, grey, cv::NORM_L1) / static_cast<double>(grey.total());
}

}  // namespace

// A 1-bit scan whose grey was spread into dots is read softened into that grey, so the model's pages are cut from it
// so too, in whichever channels the scan came; the dots would otherwise stand in the model's print.
TEST(PageFraming, PagesCutFromADottedScanLookAsItsSheetsWillBeRead) {
    const sheets::Design design{.printedNumber = {},
                                .identity = sheets::Identity::None,
                                .sections = {{sheets::Kind::ChoiceRows, 40, 4}},
                                .locatingMarks = false,
                                .heavyFrames = false};
    const sheets::Sheet sheet = sheets::make(design, {}, {.paperGray = 235});
    const cv::RotatedRect frame = sheet.truth.pages.front().position;
    cv::Mat grey;
    cv::cvtColor(sheet.image, grey, cv::COLOR_BGR2GRAY);
    cv::Mat fromGrey;
    qvCutFramedPage(grey, frame, fromGrey);

    const cv::Mat dotted = sheets::dithered(grey);
    cv::Mat dottedInColour;
    cv::cvtColor(dotted, dottedInColour, cv::COLOR_GRAY2BGR);
    for (const cv::Mat& scan : {dotted, dottedInColour}) {
        cv::Mat page;
        EXPECT_EQ(qvCutFramedPage(scan, frame, page), QvFrameResult::Ok);
        EXPECT_EQ(page.channels(), scan.channels());
        EXPECT_LT(meanDifference(page, fromGrey), 10);
    }
}
