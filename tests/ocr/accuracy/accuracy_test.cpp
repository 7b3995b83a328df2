// Black-box table: a sheet, what the scanner does to it, and nothing read wrongly.

#include <gtest/gtest.h>

#include "read_sheets/sheet_reader.h"
#include "sheets/grading.h"

namespace {

using namespace sheets;

struct Case {
    const char* name;
    Design design;
    Scanner scanner;
    bool absent = false;
};

const std::vector<Section> kEveryChoice = {{Kind::ChoiceColumns, 15},
                                           {Kind::ChoiceRows, 8, 6, true},
                                           {Kind::ChoiceRows, 5, 2},
                                           {Kind::ChoiceColumns, 6, 7, true}};

const Case kCases[] = {
    {"UpsideDownAndSkewed", {}, {.dpi = 200, .skew = 3, .quarterTurns = 2, .noise = 4, .jpegQuality = 70}},
    {"SidewaysOnGreyPaper",
     {.identity = Identity::ClassSeatDown, .sections = kEveryChoice},
     {.skew = -2, .quarterTurns = 1, .blur = 0.4, .paperGray = 220}},
    {"FoldedAndShrunk",
     {.format = Format::A3,
      .identity = Identity::QrCode,
      .sections = {{Kind::ChoiceRows, 40}, {Kind::Scored, 7}},
      .doubleScoreBoxes = true},
     {.skew = -3, .scale = 0.97, .shift = {8, -8}}},
    {"BackFirstAndEnlarged",
     {.format = Format::A4BothSides, .identity = Identity::RegionalQrCode, .sections = {{Kind::ChoiceRows, 100}}},
     {.skew = 1, .backFirst = true, .scale = 1.03, .jpegQuality = 60}},
    {"FourPagesOfHomework",
     {.format = Format::A3BothSides,
      .printedNumber = L"",
      .qrText = L"A2026001",
      .identity = Identity::ClassSeatAcross,
      .sections = {{Kind::ErrorStrips, 46}}},
     {.skew = 2, .quarterTurns = 2, .backFirst = true}},
    {"HandwrittenAt300Dpi",
     {.identity = Identity::Handwritten, .sections = {{Kind::ChoiceColumns, 10}, {Kind::RightWrong, 8}}},
     {.dpi = 300, .skew = -1, .scale = 1.02}},
    {"LightFramesAndBarcode",
     {.identity = Identity::Barcode, .heavyFrames = false},
     {.skew = 1.5, .blur = 0.3, .noise = 3}},
    {"AbsentInTheNumberBox", {}, {.skew = 1}, true},
    {"AbsentInItsOwnBox",
     {.printedNumber = L"", .qrText = L"2026001", .identity = Identity::Barcode},
     {.skew = -1},
     true},
};

class Accuracy : public testing::TestWithParam<Case> {};

TEST_P(Accuracy, ReadsEverythingRightWithFewDoubts) {
    ASSERT_TRUE(loadTrainedModels());
    const Case& c = GetParam();
    Answers answers = randomAnswers(c.design, 11);
    if (c.absent)
        answers = {.identity = answers.identity, .absent = true};

    Grades grades = grade(c.design, make(c.design, answers, c.scanner));

    EXPECT_EQ(grades.mistakes, std::vector<std::string>());
    EXPECT_EQ(grades.tallies[Item::Identity].right, 1);
    EXPECT_LE(grades.tallies[Item::Choice].rightButDoubted, grades.tallies[Item::Choice].total() / 10);
}

INSTANTIATE_TEST_SUITE_P(Sheets, Accuracy, testing::ValuesIn(kCases), [](const auto& test) { return test.param.name; });

// The accuracy figures are worth only as much as the grader that counts them.
TEST(Grading, TellsSilentMistakesFromFlaggedOnesAndRefusals) {
    ASSERT_TRUE(loadTrainedModels());
    const Design design = {.sections = {{Kind::ChoiceRows, 3}}};
    Sheet sheet = make(design, {.identity = L"2024 117", .questions = {L"A", L"B", L"C"}});
    sheet.truth.questions[1].answer = L"D";
    sheet.truth.questions.push_back(sheet.truth.questions[0]);

    Grades grades = grade(design, sheet);
    EXPECT_EQ(grades.tallies[Item::Choice].right, 2);
    EXPECT_EQ(grades.tallies[Item::Choice].wrong, 2);
    EXPECT_EQ(grades.tallies[Item::Identity].flagged, 1);

    sheet.image = cv::Scalar::all(255);
    EXPECT_EQ(grade(design, sheet).tallies[Item::Sheet].flagged, 1);
}

}  // namespace
