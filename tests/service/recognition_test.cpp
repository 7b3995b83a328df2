// A model paper that has been through the service must still be good enough to read a pupil's sheet with.
#include "ocr/test_paper_discern.h"
#include "service/connected_test.h"
#include "sheets/sheets.h"

namespace {

using sheets::Identity;
using sheets::Kind;

std::vector<std::wstring> readingOf(const QvPaperInfo& paper) {
    std::vector<std::wstring> reading{qvStudentIdText(paper.studentId)};
    for (const QvQuestionInfo& question : paper.questions)
        reading.push_back(question.questionNo + L":" + (qvIsChoice(question.type) ? question.answer : L""));
    return reading;
}

class ModelFromService : public ServiceTest {
protected:
    static sheets::Design designWith(Identity identity) {
        return {.format = sheets::Format::A3,
                .identity = identity,
                .sections = {{Kind::ChoiceRows, 10}, {Kind::Written, 2}}};
    }

    QvExamInfo addExam(Identity identity) {
        QvExamInfo exam{.examCode = std::to_wstring(static_cast<int>(identity)),
                        .markingMode = QV_MARKING_MODE_TRACELESS};
        service.addExam(exam);
        return exam;
    }

    void expectReadsASheet(const std::wstring& examCode, const sheets::Design& design) {
        SCOPED_TRACE(lwWstringToUtf8(examCode));
        QvExamInfo exam;
        QvPaperInfo model;
        bool hasModel = false;
        ASSERT_EQ(server.getExamInfoByExamNumber(examCode, exam, model, hasModel, code, message), QV_TASK_STATE_SUCCESS)
            << message;
        ASSERT_TRUE(hasModel);

        sheets::Answers answers = sheets::randomAnswers(design, 7);
        answers.sloppy = false;
        const sheets::Sheet sheet = sheets::make(design, answers, {.dpi = 200, .skew = 1, .noise = 2});
        cv::Mat joined;
        QvPaperInfo paper;
        ASSERT_EQ(qvDiscernPaper(sheet.image, joined, paper, {}, exam.markingMode, &model, true),
                  QV_TASK_STATE_SUCCESS);
        EXPECT_EQ(readingOf(paper), readingOf(sheet.truth));
    }
};

TEST_F(ModelFromService, StoredAndFetchedAgainReadsASheet) {
    for (const Identity identity : {Identity::FilledNumber, Identity::ClassSeatDown, Identity::Barcode}) {
        const QvExamInfo exam = addExam(identity);
        const QvPaperInfo blank = sheets::makeJoined(designWith(identity)).truth;
        ASSERT_EQ(server.uploadStandardPaperInfo(exam, blank, "U", code, message), QV_TASK_STATE_SUCCESS);
        expectReadsASheet(exam.examCode, designWith(identity));
    }
}

TEST_F(ModelFromService, BuiltFromAnAnswerCardReadsASheet) {
    for (const Identity identity : {Identity::FilledNumber, Identity::ClassSeatDown, Identity::QrCode}) {
        const std::wstring examCode = addExam(identity).examCode;
        service.addAnswerCard(examCode, L"card" + examCode, sheets::makeJoined(designWith(identity)).truth);
        expectReadsASheet(examCode, designWith(identity));
    }
}

}  // namespace
