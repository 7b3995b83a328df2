#include "ocr/identity/student_number.h"

#include <gtest/gtest.h>

#include "support/drawn_page.h"

namespace {

const std::string kDigits = "0123456789";
const cv::Rect kFrame(300, 250, 250, 230);
const cv::Rect kCells(308, 310, 230, 155);

// Each entry holds the filled digits of one position.
DrawnPage numberGrid(const std::vector<std::string>& positions, bool headerLines = true) {
    DrawnPage page;
    page.frame(kFrame, 2);
    for (const int depth : {22, 50})
        page.fill({kFrame.x, kFrame.y + depth, kFrame.width, 2}, headerLines ? 0 : 255);
    for (int x = kCells.x; const std::string& filled : positions) {
        page.boxes({x, kCells.y, 20, 11}, {0, 16}, kDigits, filled);
        x += 30;
    }
    return page;
}

const std::vector<std::string> kPupil{"2", "0", "2", "4", "0", "1", "9", "7"};

TEST(StudentNumber, IsReadFromItsFrame) {
    const std::tuple<std::vector<std::string>, double, std::wstring, bool> cases[] = {
        {kPupil, 0, L"20240197", false},
        {kPupil, 1.2, L"20240197", false},
        {{"1", "2", "3", "4", "5", "6", "", ""}, 0, L"123456", false},
        {{"1", "2", "", "4", "5", "6", "7", "8"}, 0, L"12?45678", true},
        {{"1", "2", "3", "4", "5", "6", "7", "38"}, 0, L"1234567?", true},
        {std::vector<std::string>(8), 0, L"?", true},
    };
    for (const auto& [positions, degrees, expected, unsure] : cases) {
        cv::Mat gray = numberGrid(positions).gray;
        cv::warpAffine(gray, gray, cv::getRotationMatrix2D({425, 365}, degrees, 1), gray.size(), cv::INTER_LINEAR,
                       cv::BORDER_REPLICATE);
        QvStudentNumberInfo number;
        ASSERT_TRUE(qvStudentNumberDiscern(number, gray, {}, nullptr)) << expected << " at " << degrees;
        EXPECT_EQ(std::tie(number.number, number.unsure), std::tie(expected, unsure));
        EXPECT_FALSE(number.locationDoubt || number.manualPosition);
        EXPECT_TRUE(number.itemPos[7][9].contains(kCells.br() - cv::Point(10, 5)));
    }
}

TEST(StudentNumber, AFaintLastDigitIsNeverDroppedWithoutDoubt) {
    for (const int darkening : {20, 30, 45, 70, 100}) {
        const cv::Mat gray = numberGrid({"2", "0", "2", "4", "0", "1", "9", ""}).gray;
        gray({518, kCells.y + 7 * 16, 20, 11}) -= darkening;
        QvStudentNumberInfo number;
        ASSERT_TRUE(qvStudentNumberDiscern(number, gray, {}, nullptr));
        EXPECT_TRUE(number.number == L"20240197" || number.unsure) << darkening;
    }
}

TEST(StudentNumber, AGridWithoutHeaderLinesNeedsAModel) {
    const cv::Mat gray = numberGrid(kPupil, false).gray;
    QvStudentNumberInfo number;
    EXPECT_FALSE(qvStudentNumberDiscern(number, gray, {}, nullptr));

    QvPaperInfo found;
    found.studentId.type = QV_STUDENT_ID_NUMBER;
    QvPaperInfo drawn = found;
    const cv::Mat blank = numberGrid(std::vector<std::string>(8)).gray;
    ASSERT_TRUE(qvStudentNumberDiscern(found.studentId.number, blank, {}, nullptr));
    ASSERT_TRUE(qvStudentNumberDiscernInRect(drawn.studentId.number, blank, kCells - cv::Point(3, 3) + cv::Size(6, 6),
                                             QV_BLOCK_ORDER_COLUMNS, 8, textsOf(kDigits)));
    for (const QvPaperInfo* model : {&found, &drawn}) {
        ASSERT_TRUE(qvStudentNumberDiscern(number, gray, {.studentNumberLen = 5}, model));
        EXPECT_EQ(number.number, L"20240197");
        EXPECT_EQ(number.manualPosition, model == &drawn);
    }

    drawn.studentId.number.itemText[3].pop_back();
    EXPECT_FALSE(qvStudentNumberDiscern(number, gray, {}, &drawn));
}

TEST(StudentNumber, ADrawnGridMayRunAcross) {
    DrawnPage page;
    for (int y = 100; const char* filled : {"7", "0", "3"})
        page.boxes({100, y += 18, 20, 11}, {26, 0}, kDigits, filled);
    const cv::Rect rect(97, 115, 260, 53);
    QvStudentNumberInfo number;
    ASSERT_TRUE(qvStudentNumberDiscernInRect(number, page.gray, rect, QV_BLOCK_ORDER_ROWS, 3, textsOf(kDigits)));
    EXPECT_EQ(number.number, L"703");
    EXPECT_FALSE(qvStudentNumberDiscernInRect(number, page.gray, {97, 115, 26, 53}, QV_BLOCK_ORDER_ROWS, 3, {L"0"}));
}

}  // namespace
