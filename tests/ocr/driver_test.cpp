#include <gtest/gtest.h>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <functional>
#include <optional>

#include "ocr/pages/pages_matcher.h"
#include "ocr/test_paper_discern.h"
#include "read_sheets/sheet_reader.h"
#include "sheets/sheets.h"
#include "support/temp_folder.h"

namespace {

using sheets::Kind;

class Driver : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(loadTrainedModels()); }

    QV_TASK_STATE read(const cv::Mat& scan, QV_MARKING_MODE mode, const QvPaperInfo* model = nullptr,
                       const QvDiscernParams& params = {}, bool useModel = true) {
        return qvDiscernPaper(scan, joined, paper, params, mode, model, useModel);
    }

    // A digit for each question's type.
    std::string types() const {
        std::string text;
        for (const QvQuestionInfo& question : paper.questions)
            text += std::to_string(question.type);
        return text;
    }

    const sheets::Design design{.sections = {{Kind::Scored, 1}, {Kind::ChoiceRows, 3}, {Kind::Scored, 1}}};
    const sheets::Answers answers{
        .identity = L"20240117", .questions = {L"7", L"B", L"AC", L"", L"3"}, .symbols = {L"v"}};
    cv::Mat joined;
    QvPaperInfo paper;
};

TEST_F(Driver, TheModeDecidesWhatIsRead) {
    const cv::Mat scan = sheets::make(design, answers).image;
    const struct {
        QV_MARKING_MODE mode;
        std::string types;
        std::size_t symbols;
    } cases[] = {{QV_MARKING_MODE_TRACED, "30103", 1},
                 {QV_MARKING_MODE_UNSET, "", 0},
                 {QV_MARKING_MODE_TRACELESS, "010", 0},
                 {QV_MARKING_MODE_AUTO, "30103", 1}};
    for (const auto& expected : cases) {
        SCOPED_TRACE(expected.mode);
        ASSERT_EQ(read(scan, expected.mode), QV_TASK_STATE_SUCCESS);
        EXPECT_EQ(qvPaperNumberText(paper.paperNumber), design.printedNumber);
        EXPECT_EQ(qvStudentIdText(paper.studentId), answers.identity);
        EXPECT_EQ(types(), expected.types);
        EXPECT_EQ(paper.commentSymbols.size(), expected.symbols);
    }
    EXPECT_EQ(paper.questions.at(2).answer, L"AC");
    EXPECT_EQ(paper.questions.at(2).questionNo, L"3");
    EXPECT_EQ(paper.questions.at(0).fullScore, paper.questions.at(0).score);
}

TEST_F(Driver, AQrPaperNumberMakesAnErrorRegistryForm) {
    const sheets::Design form{.printedNumber = L"",
                              .qrText = L"A123",
                              .identity = sheets::Identity::ClassSeatAcross,
                              .sections = {{Kind::ErrorStrips, 2}}};
    ASSERT_EQ(read(sheets::make(form, {.identity = L"03 27", .strips = {{}, {4}}}).image, QV_MARKING_MODE_AUTO),
              QV_TASK_STATE_SUCCESS);
    EXPECT_EQ(qvStudentIdText(paper.studentId), L"03 27");
    EXPECT_EQ(types(), "");
    ASSERT_EQ(paper.errorGrids.size(), 2U);
    EXPECT_TRUE(paper.errorGrids[1].cells.at(4).filled);
}

TEST_F(Driver, FindsTheExaminationCodeBeforeThePages) {
    const cv::Mat scan =
        sheets::make({.qrText = L"EXAM77", .locatingMarks = false}, {}, {.dpi = 200, .quarterTurns = 2}).image;
    ASSERT_TRUE(qvPreDiscernPaperNumberQrCode(paper.paperNumber, scan, {}));
    EXPECT_EQ(qvPaperNumberText(paper.paperNumber), L"EXAM77");
}

TEST_F(Driver, HoldsTheSheetAgainstItsModel) {
    const sheets::Sheet sheet = sheets::make(design, answers);
    const auto otherNumber = [](QvPaperInfo& model) { model.paperNumber.printed.number = L"1111111"; };
    const auto otherNumberKind = [](QvPaperInfo& model) { model.paperNumber.type = QV_PAPER_NUMBER_QR_CODE; };
    const auto otherIdentity = [](QvPaperInfo& model) { model.studentId.type = QV_STUDENT_ID_BAR_CODE; };
    const auto oneMore = [](std::size_t like, cv::Point shift, bool instead) {
        return [=](QvPaperInfo& model) {
            QvQuestionInfo& question =
                instead ? model.questions[like] : model.questions.emplace_back(model.questions[like]);
            question.pos[0] += shift;
            for (cv::Rect& item : question.itemPos)
                item += shift;
        };
    };
    const cv::Point onBarePaper(0, 60);
    const QvDiscernParams noReferring{.allowReferPos = false};
    const struct {
        std::function<void(QvPaperInfo&)> changeModel;
        QvDiscernParams params;
        QV_TASK_STATE state;
    } cases[] = {
        {otherNumber, {}, QV_TASK_STATE_SUCCESS},
        {otherNumber, {.checkPaperId = QV_CHECK_AGAINST_MODEL}, QV_TASK_STATE_PAPER_NUMBER_DIFFERS},
        {otherNumberKind, {.checkPaperId = QV_CHECK_REQUIRE_TEXT}, QV_TASK_STATE_PAPER_NUMBER_UNREAD},
        {otherIdentity, {}, QV_TASK_STATE_SUCCESS},
        {otherIdentity, {.checkStudentId = QV_CHECK_AGAINST_MODEL}, QV_TASK_STATE_STUDENT_ID_UNREAD},
        {oneMore(1, {900, 0}, false), {}, QV_TASK_STATE_QUESTION_OUTSIDE},
        {oneMore(1, onBarePaper, false), noReferring, QV_TASK_STATE_CHOICE_COUNT_DIFFERS},
        {oneMore(1, onBarePaper, true), noReferring, QV_TASK_STATE_CHOICE_POSITION_DIFFERS},
        {oneMore(0, onBarePaper, false), noReferring, QV_TASK_STATE_SUBJECTIVE_COUNT_DIFFERS},
        {oneMore(0, onBarePaper, true), noReferring, QV_TASK_STATE_SUBJECTIVE_POSITION_DIFFERS},
        {oneMore(1, onBarePaper, false), {.maxLocationDoubt = 1}, QV_TASK_STATE_SUCCESS},
        {oneMore(1, onBarePaper, false), {.maxLocationDoubt = 0}, QV_TASK_STATE_TOO_MANY_DOUBTS},
    };
    for (const auto& c : cases) {
        QvPaperInfo model = sheet.truth;
        c.changeModel(model);
        EXPECT_EQ(read(sheet.image, QV_MARKING_MODE_TRACED, &model, c.params), c.state) << "case " << &c - cases;
    }

    QvPaperInfo model = sheet.truth;
    oneMore(1, {}, false)(model);
    ASSERT_EQ(read(sheet.image, QV_MARKING_MODE_TRACED, &model), QV_TASK_STATE_SUCCESS);
    EXPECT_EQ(types(), "000033") << "the model's questions, choices first";
    EXPECT_TRUE(paper.questions[0].locationDoubt && paper.questions[3].locationDoubt) << "two questions in one place";
    EXPECT_FALSE(paper.questions[1].locationDoubt);
    ASSERT_EQ(read(sheet.image, QV_MARKING_MODE_TRACED, &model, {}, false), QV_TASK_STATE_SUCCESS);
    EXPECT_EQ(types(), "30103") << "without the model";
}

// Most scanners write sheets as grey JPEG files, which the driver reads without three channels until the join.
TEST_F(Driver, AGreyFileReadsAsItsImageInBgr) {
    cv::Mat grey;
    cv::cvtColor(sheets::make(design, answers, {.dpi = 200, .skew = 0.7}).image, grey, cv::COLOR_BGR2GRAY);
    std::vector<uchar> jpeg;
    cv::imencode(".jpg", grey, jpeg);
    const TempFolder folder;
    const std::wstring file = folder.write(L"grey.jpg", {jpeg.begin(), jpeg.end()});
    const cv::Mat bgr = qvLoadImage(file);
    ASSERT_EQ(bgr.type(), CV_8UC3);

    // Matched twice, so that the second sheet takes the quick road that the first one opened.
    const auto matchedModel = [&] {
        QvPaperInfo model = sheets::makeJoined(design).truth;
        model.locateMethod = QV_LOCATE_BY_MATCHING;
        EXPECT_TRUE(qvPageMatcherMakeModelPages(model.modelPages, {sheets::makeJoined(design).image}));
        return model;
    };
    const std::optional<QvPaperInfo> models[][2] = {{std::nullopt, std::nullopt}, {matchedModel(), matchedModel()}};
    for (const auto& [fromFile, fromImage] : models) {
        for (int sheet = 0; sheet < 2; ++sheet) {
            SCOPED_TRACE(testing::Message() << (fromFile ? "matched" : "by marks") << ", sheet " << sheet);
            const auto reading = [&](QV_TASK_STATE state, const cv::Mat& picture) {
                EXPECT_EQ(picture.type(), CV_8UC3);
                std::vector<uchar> saved;
                cv::imencode(".png", picture, saved);
                return std::pair(toJson({file, state, 0, paper}), saved);
            };
            const auto read = reading(qvDiscernPaperFile(file, joined, paper, {}, QV_MARKING_MODE_TRACED,
                                                         fromFile ? &*fromFile : nullptr, true),
                                      joined);
            EXPECT_EQ(paper.questions.size(), 5U);
            const auto expected = reading(
                qvDiscernPaper(bgr, joined, paper, {}, QV_MARKING_MODE_TRACED, fromImage ? &*fromImage : nullptr, true),
                joined);
            EXPECT_EQ(read.first, expected.first);
            EXPECT_TRUE(read.second == expected.second) << "the joined page differs";
        }
    }
}

// A colour scan whose channels are alike everywhere is read as its grey, and reads as the same scan kept in colour by
// a pixel tinted in its corner, outside the page: to the bit, the joined page too.
TEST_F(Driver, AColourScanGreyAllOverReadsAsTheSameScanInColour) {
    cv::Mat grey;
    cv::cvtColor(sheets::make(design, answers, {.dpi = 200, .skew = 0.7}).image, grey, cv::COLOR_BGR2GRAY);
    cv::Mat alike;
    cv::cvtColor(grey, alike, cv::COLOR_GRAY2BGR);
    cv::Mat tinted = alike.clone();
    tinted.at<cv::Vec3b>(0, 0) = {250, 255, 255};
    const QvReadableScan readable = qvReadableScan(alike);
    ASSERT_EQ(readable.image.type(), CV_8UC1);
    EXPECT_EQ(cv::norm(readable.image, grey, cv::NORM_INF), 0);
    EXPECT_EQ(qvReadableScan(tinted).image.type(), CV_8UC3);

    // Each reading through a model of its own, as if it were the first of its batch.
    const auto modelOrNone = [&](bool matched) -> std::optional<QvPaperInfo> {
        if (! matched)
            return std::nullopt;
        QvPaperInfo model = sheets::makeJoined(design).truth;
        model.locateMethod = QV_LOCATE_BY_MATCHING;
        EXPECT_TRUE(qvPageMatcherMakeModelPages(model.modelPages, {sheets::makeJoined(design).image}));
        return model;
    };
    for (const bool matched : {false, true}) {
        SCOPED_TRACE(matched ? "matched" : "by marks");
        const std::optional<QvPaperInfo> first = modelOrNone(matched);
        ASSERT_EQ(read(tinted, QV_MARKING_MODE_TRACED, first ? &*first : nullptr), QV_TASK_STATE_SUCCESS);
        const std::string inColour = toJson({L"", QV_TASK_STATE_SUCCESS, 0, paper});
        const cv::Mat joinedInColour = joined.clone();
        const std::optional<QvPaperInfo> second = modelOrNone(matched);
        ASSERT_EQ(read(alike, QV_MARKING_MODE_TRACED, second ? &*second : nullptr), QV_TASK_STATE_SUCCESS);
        EXPECT_EQ(toJson({L"", QV_TASK_STATE_SUCCESS, 0, paper}), inColour);
        ASSERT_EQ(joined.type(), CV_8UC3);
        ASSERT_EQ(joined.size(), joinedInColour.size());
        EXPECT_EQ(cv::norm(joined, joinedInColour, cv::NORM_INF), 0) << "the joined page differs";
    }
}

TEST_F(Driver, NothingReadOnTheModelPassesForThePupils) {
    const QvPaperInfo key = sheets::make(design, answers).truth;
    const cv::Mat blank = sheets::make(design).image;
    ASSERT_EQ(read(blank, QV_MARKING_MODE_TRACED, &key), QV_TASK_STATE_SUCCESS);
    EXPECT_TRUE(qvStudentIdIsDoubtful(paper.studentId));
    for (const QvQuestionInfo& question : paper.questions) {
        EXPECT_EQ(question.score, 0);
        EXPECT_TRUE(! qvIsChoice(question.type) || question.answer.empty());
    }
    EXPECT_EQ(read(blank, QV_MARKING_MODE_TRACED, &key, {.checkStudentId = QV_CHECK_REQUIRE_TEXT}),
              QV_TASK_STATE_STUDENT_ID_UNREAD);
}

TEST_F(Driver, FramedPagesGoSideBySideAndShowNoQuestionsUntilDrawnOn) {
    const cv::Mat front = sheets::makeJoined(design, answers).image;
    ASSERT_EQ(qvDiscernPageImages({front, cv::Mat::zeros(500, 300, CV_8UC3)}, joined, paper, {},
                                  QV_MARKING_MODE_TRACELESS, nullptr),
              QV_TASK_STATE_SUCCESS);
    EXPECT_EQ(paper.pagePos, (std::vector<cv::Rect>{{{}, front.size()}, {front.cols, 0, 300, 500}}));
    EXPECT_EQ(joined.at<cv::Vec3b>(500, front.cols), cv::Vec3b::all(255));
    EXPECT_EQ(qvStudentIdText(paper.studentId), answers.identity);
    EXPECT_EQ(types(), "");
}

}  // namespace
