#include <opencv2/imgproc.hpp>

#include <cstdint>
#include <functional>
#include <string>

#include "ocr/grids/rects.h"
#include "platform/encoding.h"
#include "sheets/sheets.h"
#include "trained_readers.h"

namespace {

const sheets::Design kHandwritten = {.identity = sheets::Identity::Handwritten, .sections = {}};
const cv::Rect kBlankArea(100, 700, 240, 52);

TEST_F(TrainedReaders, TheFirstOfTheBestBoxesGivesPaperNumberAndAbsence) {
    for (const bool isAbsent : {false, true}) {
        const sheets::Sheet sheet =
            sheets::makeJoined({.printedNumber = L"4815926", .sections = {}}, {.absent = isAbsent});
        const cv::Rect box = sheet.truth.paperNumber.printed.pos;
        const cv::Rect copy = box + cv::Point(0, 500);
        const cv::Mat gray = grayOf(sheet.image);
        gray(box).copyTo(gray(copy));

        QvPrintedNumberInfo printed;
        QvFillResult absent;
        EXPECT_FALSE(qvPaperNumberBoxDiscern(printed, absent, gray, {kBlankArea}, 7));
        EXPECT_FALSE(qvPaperNumberBoxDiscern(printed, absent, gray, {box}, 30));
        EXPECT_TRUE(printed.unsure && printed.locationDoubt && absent.kind == QV_FILL_NONE);

        ASSERT_TRUE(qvPaperNumberBoxDiscern(printed, absent, gray, {kBlankArea, box, copy}, 7));
        EXPECT_EQ(printed.number, L"4815926");
        EXPECT_EQ(printed.pos, box);
        EXPECT_DOUBLE_EQ(printed.confidence, 1);
        EXPECT_FALSE(printed.unsure || printed.locationDoubt || absent.unsure);
        EXPECT_EQ(absent.filled, isAbsent);
        EXPECT_TRUE(qvIsSimilarRect(absent.pos, sheet.truth.absent.pos, {3, 3, 4, 4})) << absent.pos;
    }
}

TEST_F(TrainedReaders, AHandwrittenNumberIsReadNearTheModelsCells) {
    const std::pair<std::wstring, std::wstring> cases[] = {
        {L"20240117", L"20240117"}, {L"98653401", L"98653401"}, {L"12 3", L"12 3"}, {L"", L"?"}};
    for (const auto& [written, expected] : cases) {
        const sheets::Sheet sheet = sheets::makeJoined(kHandwritten, {.identity = written, .seed = 3});
        const QvHandwrittenNumberInfo& model = sheet.truth.studentId.handwritten;
        const cv::Point shift(9, 6);
        const cv::Mat gray = grayOf(sheet.image)(cv::Rect(shift, sheet.image.size() - cv::Size(shift)));

        QvHandwrittenNumberInfo info;
        ASSERT_TRUE(qvHandwrittenNumeralBoxDiscern(model, info, gray));
        EXPECT_EQ(info.number, expected);
        EXPECT_FALSE(info.unsure || info.locationDoubt) << written;
        EXPECT_TRUE(qvIsSimilarRect(info.pos, model.pos - shift, {2, 2, 3, 3})) << info.pos;
        EXPECT_FALSE(qvHandwrittenNumeralBoxDiscern({}, info, gray));
    }
}

// Where the scan's edge cuts off the end of the row, its last cells are no empty cells, and what is left of the number
// is not the number.
TEST_F(TrainedReaders, ANumberWhoseRowIsCutOffIsUnsure) {
    const sheets::Sheet sheet = sheets::makeJoined(kHandwritten, {.identity = L"20240117", .seed = 3});
    const QvHandwrittenNumberInfo& model = sheet.truth.studentId.handwritten;
    const cv::Rect& first = model.itemPos.front();
    const cv::Rect& last = model.itemPos.back();
    const int beyond = 6;  // pixels of the page around the row that the cut takes too
    const struct {
        const char* cut;
        cv::Rect white;
    } cuts[] = {
        {"its end",
         {last.x - last.width * 4 / 10, model.pos.y - beyond, last.width * 2, model.pos.height + 2 * beyond}},
        {"its start",
         {first.x - beyond, model.pos.y - beyond, first.width * 14 / 10 + beyond, model.pos.height + 2 * beyond}},
    };
    for (const auto& [cut, white] : cuts) {
        cv::Mat gray = grayOf(sheet.image);
        gray(white).setTo(255);
        QvHandwrittenNumberInfo info;
        ASSERT_TRUE(qvHandwrittenNumeralBoxDiscern(model, info, gray)) << cut;
        EXPECT_TRUE(info.unsure) << "without " << cut << " read " << lwWstringToUtf8(info.number);
    }
}

TEST_F(TrainedReaders, AColumnOfCellsIsReadDownwardsAndACrossedOutDigitIsFlagged) {
    cv::Mat1b page(200, 100, 255);
    const std::string digits = "472";
    for (int i = 0; i < 3; ++i) {
        cv::rectangle(page, cv::Rect(30, 30 + 40 * i, 37, 41), 0);
        cv::putText(page, digits.substr(i, 1), {38, 60 + 40 * i}, cv::FONT_HERSHEY_SIMPLEX, 1, 60, 1, cv::LINE_AA);
    }
    const cv::Rect drawn(24, 24, 50, 133);
    QvHandwrittenNumberInfo info;
    ASSERT_TRUE(qvHandwrittenNumeralBoxDiscernInRect(info, page, drawn, 0, 3));
    EXPECT_EQ(info.number, L"472");
    EXPECT_FALSE(info.unsure);

    cv::line(page, {36, 117}, {61, 144}, 60, 1, cv::LINE_AA);
    cv::line(page, {61, 117}, {36, 144}, 60, 1, cv::LINE_AA);
    ASSERT_TRUE(qvHandwrittenNumeralBoxDiscernInRect(info, page, drawn, 0, 3));
    EXPECT_EQ(info.number, L"47?");
    EXPECT_TRUE(info.unsure);
}

// A cell that is blacked out, shaded or scribbled over gives no digit, nor an empty cell, that may pass unchecked.
TEST_F(TrainedReaders, ACellThatIsInkedOverOrScribbledIsFlagged) {
    const cv::Rect inside(33, 113, 31, 35);  // the third cell within its rules
    const auto scribble = [&](cv::Mat1b& page, std::uint64_t seed) {
        cv::polylines(page, scribbleIn(inside, 30, 7, seed), false, 40, 2, cv::LINE_AA);
    };
    const struct {
        const char* ink;
        std::function<void(cv::Mat1b&)> draw;
    } cases[] = {
        {"black", [&](cv::Mat1b& page) { page(inside).setTo(10); }},
        {"dark grey", [&](cv::Mat1b& page) { page(inside).setTo(80); }},
        // Shaded in pencil, the first cell read as a sure 1.
        {"first cell shaded", [&](cv::Mat1b& page) { page(inside - cv::Point(0, 80)).setTo(100); }},
        {"first cell shaded lightly", [&](cv::Mat1b& page) { page(inside - cv::Point(0, 80)).setTo(120); }},
        {"scribble", [&](cv::Mat1b& page) { scribble(page, 1); }},
        {"another scribble", [&](cv::Mat1b& page) { scribble(page, 2); }},
    };
    for (const auto& [ink, draw] : cases) {
        cv::Mat1b page(200, 100, 255);
        for (int i = 0; i < 3; ++i)
            cv::rectangle(page, cv::Rect(30, 30 + 40 * i, 37, 41), 0);
        const std::string digits = "47";
        for (int i = 0; i < 2; ++i)
            cv::putText(page, digits.substr(i, 1), {38, 60 + 40 * i}, cv::FONT_HERSHEY_SIMPLEX, 1, 60, 1, cv::LINE_AA);
        draw(page);
        QvHandwrittenNumberInfo info;
        ASSERT_TRUE(qvHandwrittenNumeralBoxDiscernInRect(info, page, cv::Rect(24, 24, 50, 133), 0, 3)) << ink;
        EXPECT_TRUE(info.unsure) << ink << " read " << lwWstringToUtf8(info.number);
    }
}

}  // namespace
