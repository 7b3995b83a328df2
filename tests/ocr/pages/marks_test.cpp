#include <opencv2/imgproc.hpp>

#include "expect_pages.h"
#include "imaging/image_helpers.h"
#include "ocr/pages/angles.h"
#include "ocr/pages/pages_by_qr_code.h"
#include "ocr/pages/pages_find_ostrel.h"
#include "sheets/sheets.h"

namespace {

using sheets::Format;

TEST(MarkFinder, FindsEveryPageFrontFirstHoweverTheSheetLies) {
    const std::pair<Format, sheets::Scanner> cases[] = {
        {Format::A4,
         {.dpi = 200, .skew = -3, .quarterTurns = 2, .scale = 0.97, .blur = 0.5, .noise = 4, .paperGray = 225}},
        {Format::A4, {.quarterTurns = 1}},
        {Format::A3, {.skew = 1.5, .quarterTurns = 2}},
        {Format::A4BothSides, {.skew = 2, .backFirst = true}},
        {Format::A3BothSides, {.skew = -1, .backFirst = true}},
    };
    for (const auto& [format, scanner] : cases) {
        SCOPED_TRACE(static_cast<int>(format));
        const sheets::Sheet sheet = sheets::make({.format = format}, {}, scanner);
        QvPaperInfo paper;
        ASSERT_EQ(qvFindPages(paper, sheet.image, {}, nullptr), QV_TASK_STATE_SUCCESS);
        EXPECT_EQ(paper.dpi, scanner.dpi);
        expectPagesAt(paper, sheet.truth, 3);
    }
}

TEST(MarkFinder, NeedsSevenMarksAndABarAmongThem) {
    const sheets::Sheet sheet = sheets::make({});
    QvPaperInfo whole;
    ASSERT_EQ(qvFindPages(whole, sheet.image, {}, nullptr), QV_TASK_STATE_SUCCESS);
    ASSERT_EQ(whole.pages[0].marks.size(), 10U);
    // Marks come as two bars, four corners and four on the edges.
    const struct {
        std::vector<int> erased;
        int minMarks;
        bool found;
    } cases[] = {{{0, 2, 7}, 0, true}, {{6, 7, 8, 9}, 0, false}, {{0, 1}, 0, false}, {{6}, 10, false}};
    for (const auto& [erased, minMarks, found] : cases) {
        cv::Mat scan = sheet.image.clone();
        for (const int index : erased)
            cv::circle(scan, whole.pages[0].marks[index].center, 18, kPaperWhite, cv::FILLED);
        QvPaperInfo paper;
        EXPECT_EQ(qvFindPages(paper, scan, {.minPageAnchorNum = minMarks}, nullptr) == QV_TASK_STATE_SUCCESS, found)
            << erased.size() << " erased";
        if (found)
            expectPagesAt(paper, sheet.truth, 3);
    }
}

TEST(MarkFinder, RefusesTwoFrontsAndAMissingPage) {
    const cv::Mat front = sheets::make({}).image;
    cv::Mat twoFronts;
    cv::vconcat(front, front, twoFronts);
    QvPaperInfo paper;
    EXPECT_EQ(qvFindPages(paper, twoFronts, {}, nullptr), QV_TASK_STATE_FRONT_UNKNOWN);
    EXPECT_EQ(paper.pages.size(), 2U);

    QvPaperInfo model;
    model.pagePos.resize(2);
    EXPECT_EQ(qvFindPages(paper, front, {}, &model), QV_TASK_STATE_PAGE_COUNT_DIFFERS);
}

TEST(FrameSuggestions, PutThePageWithTheCodeFirstAndFollowTheOperator) {
    const cv::Mat scan =
        sheets::make({.format = Format::A4BothSides, .qrText = L"A1234"}, {}, {.backFirst = true}).image;
    std::vector<cv::RotatedRect> frames;
    int dpi = 0;
    ASSERT_TRUE(qvFindPagePosByQrCode(frames, dpi, scan, {}, {}));
    ASSERT_EQ(frames.size(), 2U);
    EXPECT_EQ(dpi, 100);
    EXPECT_GT(frames[0].center.y, frames[1].center.y);
    EXPECT_EQ(frames[1].size, cv::Size2f(807, 1149));

    const cv::RotatedRect back = frames[1];
    ASSERT_TRUE(qvFindPagePosByQrCode(frames, dpi, scan, {back}, {}));
    EXPECT_EQ(frames[0].center, back.center);
    EXPECT_FALSE(qvFindPagePosByQrCode(frames, dpi, scan, {{back.center, back.size, 30}}, {}));
}

TEST(FrameSuggestions, TurnWithTheCode) {
    const auto angleOf = [](int quarterTurns) {
        cv::RotatedRect frame;
        const cv::Mat scan =
            sheets::make({.identity = sheets::Identity::QrCode}, {L"1234"}, {.quarterTurns = quarterTurns}).image;
        EXPECT_EQ(qvFindPaperNumberQrPos(frame, scan, 100), 1);
        return frame.angle;
    };
    for (int turns = 0; turns < 4; ++turns)
        EXPECT_EQ(angleOf(turns), turns * kRightAngle);
}

}  // namespace
