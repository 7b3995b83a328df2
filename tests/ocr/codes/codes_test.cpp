#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>
#include <zint.h>

#include "imaging/qr/qr_plugin.h"
#include "ocr/codes/bar_code.h"
#include "ocr/codes/qr_code_reader.h"
#include "sheets/symbols.h"

namespace {

constexpr int kNumber = QV_STUDENT_ID_QR_CODE;
constexpr int kRegional = QV_STUDENT_ID_REGIONAL_QR_CODE;

cv::Mat1b pageWith(const cv::Mat1b& picture, cv::Point at) {
    cv::Mat1b page(620, 800, 255);
    picture.copyTo(page({at, picture.size()}));
    return page;
}

// A version 1 symbol of 84 pixels starts 18 pixels right of and below `at`.
cv::Mat1b pageWithQr(const std::string& text, cv::Point at, double degrees = 0) {
    return pageWith(sheets::symbolPicture(sheets::qrModules(text), {4, 4}, {120, 120}, degrees), at);
}

testing::AssertionResult isNear(cv::Rect found, cv::Rect expected) {
    if (cv::norm(found.tl() - expected.tl()) <= 3 && cv::norm(found.br() - expected.br()) <= 3)
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << found << " is not " << expected;
}

TEST(QrCodeReader, TellsPaperNumbersFromExaminationCodes) {
    const struct {
        std::string text;
        bool paper;
        bool exam;
    } cases[] = {
        {"1234", true, false},   {"a123", true, false},     {"A", true, false},     {"12A3", false, false},
        {"EXAM12", false, true}, {"eaxm12", false, true},   {"e12", false, true},   {"EXAM1", false, false},
        {"E1", false, false},    {"Exam123", false, false}, {"E12x", false, false},
    };
    for (const auto& c : cases) {
        const cv::Mat page = pageWithQr(c.text, {600, 60});
        const std::wstring text(c.text.begin(), c.text.end());
        QvCodeResult code;
        EXPECT_EQ(qvPaperNumberQrCodeDiscern(page, code), c.paper) << c.text;
        EXPECT_EQ(code.text, c.paper ? text : L"");
        EXPECT_EQ(qvExamQrCodeDiscern(page, code), c.exam) << c.text;
        EXPECT_EQ(code.text, c.exam ? text : L"");
    }
}

TEST(QrCodeReader, ReadsStudentsOfTheAllowedKindsInTheUsualPlaces) {
    const cv::Rect lastSearched(0, 0, 200, 500);
    const struct {
        const char* text;
        cv::Point at;
        int kinds;
        int type;
        std::wstring identity;
        cv::Rect area;
    } cases[] = {
        {"12345", {400, 300}, kNumber | kRegional, kNumber, L"12345", {388, 200, 144, 382}},
        {"q0815", {0, 100}, kNumber | kRegional, kRegional, L"0815", {0, 0, 132, 382}},
        {"12345", {400, 300}, kRegional, kRegional, L"", lastSearched},
        {"Q0815", {400, 300}, kNumber, kNumber, L"", lastSearched},
        {"12345", {600, 60}, kNumber | kRegional, kNumber | kRegional, L"", lastSearched},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.text << " at " << c.at << " as " << c.kinds);
        QvStudentIdInfo id;
        EXPECT_EQ(qvStudentIdQrCodeDiscern(pageWithQr(c.text, c.at), id, c.kinds), ! c.identity.empty());
        EXPECT_EQ(id.type, c.type);
        EXPECT_EQ(id.code.text, c.identity);
        EXPECT_TRUE(isNear(id.code.area, c.area));
    }
}

TEST(QrCodeReader, ReportsChineseTextInPageCoordinates) {
    const cv::Mat page = pageWithQr("\xCA\xD4\xBE\xED", {680, 100}, 90);
    std::vector<QvCodeResult> codes;
    ASSERT_TRUE(qvQrCodeDiscernInRect(codes, page, {650, 80, 300, 200}, QV_CODE_EFFORT_QUICK));
    EXPECT_EQ(codes[0].text, L"试卷");
    EXPECT_EQ(codes[0].format, L"QR-Code");
    EXPECT_EQ(codes[0].area, cv::Rect(650, 80, 150, 200));
    EXPECT_TRUE(isNear(codes[0].boundingRect, {698, 118, 84, 84}));
    EXPECT_NEAR(codes[0].angle, 90, 1);

    EXPECT_FALSE(qvQrCodeDiscernInRect(codes, page, {800, 0, 50, 50}, QV_CODE_EFFORT_QUICK));
    EXPECT_EQ(codes.size(), 1U);
}

TEST(QrCodeReader, LeavesASymbolThatNamesItsCharacterSetToThePlugIn) {
    constexpr int kUtf8 = 26;
    const cv::Mat1b modules = sheets::zintModules("12345", BARCODE_QRCODE, {-1, 0, 0}, kUtf8);
    const cv::Mat page = pageWith(sheets::symbolPicture(modules, {4, 4}, {120, 120}), {400, 300});
    QvStudentIdInfo id;
    ASSERT_TRUE(qvStudentIdQrCodeDiscern(page, id, kNumber));
    EXPECT_EQ(id.code.text, L"12345");
}

// Our decoder does not read mirror images, and needs more than a pixel or two to a module.
TEST(QrCodeReader, EachEffortLevelReadsWhatTheOneBeforeCannot) {
    cv::Mat mirrored;
    cv::flip(pageWithQr("4711", {340, 250}), mirrored, 1);
    cv::Mat tiny;
    cv::resize(pageWithQr("4711", {340, 250}), tiny, {}, 0.32, 0.32, cv::INTER_AREA);
    std::vector<QvCodeResult> codes;

    EXPECT_FALSE(qvQrCodeDiscern(codes, mirrored, QV_CODE_EFFORT_QUICK));
    ASSERT_TRUE(qvQrCodeDiscern(codes, mirrored({300, 200, 200, 200}), QV_CODE_EFFORT_NORMAL));
    EXPECT_EQ(codes[0].text, L"4711");
    EXPECT_TRUE(isNear(codes[0].boundingRect, {58, 68, 84, 84}));

    EXPECT_FALSE(qvQrCodeDiscern(codes, tiny, QV_CODE_EFFORT_NORMAL));
    ASSERT_TRUE(qvQrCodeDiscern(codes, tiny, QV_CODE_EFFORT_THOROUGH));
    EXPECT_TRUE(isNear(codes[0].boundingRect, {115, 86, 27, 27}));
}

TEST(QrCodeReader, WorksWithoutAUsablePlugin) {
    const cv::Mat page = pageWithQr("4711", {340, 250});
    std::vector<QvCodeResult> codes;
    for (const char* path : {"no-such-library.so", "libm.so.6"}) {
        EXPECT_FALSE(psyQrDcdLoad(path));
        EXPECT_FALSE(qvQrCodeDecodeByDll(codes, page));
        EXPECT_TRUE(qvQrCodeDiscern(codes, page, QV_CODE_EFFORT_THOROUGH));
    }
    ASSERT_TRUE(psyQrDcdLoad(KARVO_QR_PLUGIN));
    EXPECT_TRUE(qvQrCodeDecodeByDll(codes, page));
}

TEST(QrCodeReader, TakesASymbolThatThePluginGivesNoTextAsAnEmptyOne) {
    ASSERT_TRUE(psyQrDcdLoad(KARVO_NULL_TEXT_PLUGIN));
    std::vector<QvCodeResult> codes;
    EXPECT_TRUE(qvQrCodeDecodeByDll(codes, pageWithQr("4711", {340, 250})));
    ASSERT_EQ(codes.size(), 2U);
    EXPECT_EQ(codes[0].text, L"");
    EXPECT_EQ(codes[1].text, L"4711");
}

cv::Mat1b pageWithBars(const std::string& text, int symbology, double degrees = 0) {
    return pageWith(sheets::symbolPicture(sheets::zintModules(text, symbology), {2, 60}, {400, 400}, degrees),
                    {400, 100});
}

TEST(BarCode, ReadsCommonSymbologiesHoweverTheLabelIsStuck) {
    const struct {
        int symbology;
        std::string text;
        double degrees;
        const wchar_t* format;
    } cases[] = {
        {BARCODE_CODE128, "20240117", 0, L"CODE-128"},     {BARCODE_CODE128, "No.17", 184, L"CODE-128"},
        {BARCODE_CODE39, "A0117", 90, L"CODE-39"},         {BARCODE_C25INTER, "20240117", -5, L"I2/5"},
        {BARCODE_EANX_CHK, "6901234567892", 0, L"EAN-13"},
    };
    const cv::Rect partlyOutside(380, 80, 500, 440);
    for (const auto& c : cases) {
        QvStudentIdInfo id;
        ASSERT_TRUE(qvStudentIdBarCodeDiscern(pageWithBars(c.text, c.symbology, c.degrees), id, partlyOutside))
            << c.text;
        EXPECT_EQ(id.code.text, std::wstring(c.text.begin(), c.text.end()));
        EXPECT_EQ(id.code.format, c.format);
        EXPECT_EQ(id.code.area, partlyOutside);
        EXPECT_TRUE(id.code.boundingRect.contains({600, 300})) << c.text << id.code.boundingRect;
    }
}

TEST(BarCode, EnlargesFineBarsAndReportsThemAtTheirTrueSize) {
    cv::Mat fine;
    cv::resize(pageWithBars("20240117", BARCODE_CODE128), fine, {}, 0.65, 0.65, cv::INTER_AREA);
    std::vector<QvCodeResult> codes;
    EXPECT_FALSE(qvBarCodeDiscern(fine, codes, QV_CODE_EFFORT_QUICK));
    ASSERT_TRUE(qvBarCodeDiscern(fine, codes, QV_CODE_EFFORT_THOROUGH));
    const cv::Rect bars(338, 174, 105, 42);
    EXPECT_EQ(codes[0].boundingRect & bars, codes[0].boundingRect);
    EXPECT_GT(codes[0].boundingRect.area(), bars.area() * 3 / 4);
}

TEST(BarCode, AMissingLabelLeavesAnEmptyCodeOfItsKind) {
    for (const cv::Rect rect : {cv::Rect(0, 0, 200, 100), cv::Rect(-90, 0, 50, 50), cv::Rect(799, 619, 9, 9)}) {
        QvStudentIdInfo id;
        id.code.text = L"stale";
        EXPECT_FALSE(qvStudentIdBarCodeDiscern(pageWithBars("20240117", BARCODE_CODE128), id, rect));
        EXPECT_EQ(std::tuple(int{id.type}, id.code.text, id.code.area),
                  std::tuple(int{QV_STUDENT_ID_BAR_CODE}, std::wstring(), rect));
    }
}

}  // namespace
