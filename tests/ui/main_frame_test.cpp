// The main window by itself: what it shows when the work flow calls it, and what it lets the operator do.

#include <gmock/gmock.h>

#include <QAbstractButton>
#include <QElapsedTimer>

#include "foundation/format.h"
#include "platform/launch.h"
#include "ui/dialogs/message_box.h"
#include "ui/window_fixture.h"
#include "workflow/posts.h"
#include "workflow/standard_paper.h"

namespace {

using testing::ElementsAre;

class MainFrame : public WindowFixture {
protected:
    MainFrame() { openWindow(); }

    // "3 [4] 5": the page buttons that can be seen, the current one in brackets.
    std::string pageButtons() const {
        QStringList texts;
        for (int number = 1; number <= 5; ++number) {
            const auto* option = window->bind<QAbstractButton>(qvFormatString("ExamPageOption%d", number).c_str());
            if (option->isVisible())
                texts << (option->isChecked() ? "[" + option->text() + "]" : option->text());
        }
        return texts.join(' ').toStdString();
    }

    void showPaper() {
        const sheets::Sheet sheet = sheets::makeJoined({});
        qvStandardPaper.set(sheet.truth);
        qvStandardImage.set(sheet.image);
        window->showPaperCheck();
        window->setWorkStep(QV_WORK_STEP_EDIT_QUESTIONS);
    }
};

struct AnswerLog : QvMessageBoxCallBack {
    void onResult(QVMB_RESULT result) override { results.push_back(result); }
    std::vector<QVMB_RESULT> results;
};

TEST_F(MainFrame, BoxesTakeTurnsAndEachReportsItsOwnAnswer) {
    const auto log = lwMakeObject<AnswerLog>();
    for (const wchar_t* message : {L"1", L"2", L"3", L"4"})
        window->showMessageBox({message, log, QVMB_BUTTONS_OK_CANCEL});
    click("CloseButton");  // under the mask

    std::wstring seen;
    for (const char* button : {"btn_cancel", "btn_ok", "closebtn"}) {
        seen += boxText();
        click(button);
    }
    seen += boxText();
    QTest::keyClick(window->focusWidget(), Qt::Key_Escape);

    EXPECT_EQ(seen, L"1234");
    EXPECT_EQ(boxText(), L"");
    EXPECT_THAT(log->results, ElementsAre(QVMB_RESULT_CANCEL, QVMB_RESULT_OK, QVMB_RESULT_CLOSE, QVMB_RESULT_CLOSE));
}

TEST_F(MainFrame, AWorkerReachesOnlyTheWaitBox) {
    qvShowWaitBox(*window);
    QTest::keyClick(window->focusWidget(), Qt::Key_Escape);
    EXPECT_EQ(boxText(), kWaitBoxText);

    qvPostWarningForWaitBox(L"出错");
    qvPostMessageBoxText(L"迟到");
    qvPostCloseMessageBox();
    settle();
    EXPECT_EQ(boxText(), L"出错");

    // Two wait boxes behind the warning: the work of the first ends before its turn.
    qvShowWaitBox(*window);
    qvShowWaitBox(*window);
    window->closeWaitBox();
    window->setWaitBoxText(L"第二个");
    EXPECT_EQ(boxText(), L"出错");
    click("btn_ok");
    EXPECT_EQ(boxText(), L"第二个");
    window->closeWaitBox();
    EXPECT_EQ(boxText(), L"");
}

TEST_F(MainFrame, ClosesOnlyOnAConfirmedClick) {
    click("CloseButton");
    click("btn_cancel");
    for (const Qt::Key key : {Qt::Key_Space, Qt::Key_Return, Qt::Key_Escape})
        QTest::keyClick(window->bind("CloseButton"), key);
    EXPECT_EQ(boxText(), L"");
    EXPECT_TRUE(window->isVisible());

    click("CloseButton");
    click("btn_ok");
    EXPECT_FALSE(window->isVisible());
}

TEST_F(MainFrame, MakesWayForTheAssistantOnlyOnceThatHasStarted) {
    for (const bool starts : {false, true}) {
        lwSetLauncher(
            [starts](const std::wstring& program, auto&) { return starts && program.ends_with(L"/assistant"); });
        click("AssistantButton");
        click("btn_ok");
        EXPECT_EQ(window->isVisible(), ! starts);
        if (! starts) {
            EXPECT_EQ(boxText(), L"无法启动Tarnel，您可能需要重新安装本程序");
            click("btn_ok");
        }
    }
    lwSetLauncher({});
}

TEST_F(MainFrame, TheWayOnStaysShutWhileTheScannerRuns) {
    const QWidget* next = window->bind("ScanOrLoadNextButton");
    window->showScanningState(true);
    window->showScanCount(1);
    EXPECT_FALSE(next->isEnabled());
    window->showScanningState(false);
    EXPECT_TRUE(next->isEnabled());
}

TEST_F(MainFrame, PageButtonsKeepTheCurrentPageInTheMiddle) {
    window->setWorkStep(QV_WORK_STEP_SELECT_EXAM);
    const std::tuple<int, int, const char*> cases[] = {
        {12, 1, "[1] 2 3 4 5"}, {12, 6, "4 5 [6] 7 8"}, {12, 12, "8 9 10 11 [12]"}, {3, 9, "1 2 [3]"}, {0, 0, "[1]"}};
    for (const auto& [pageCount, page, buttons] : cases) {
        window->showExamListPage(pageCount, page);
        EXPECT_EQ(pageButtons(), buttons);
    }
    click("ExamListAffirmButton");
    EXPECT_EQ(boxText(), L"请先选择一个考试");
}

TEST_F(MainFrame, AClickOnTheHeadersPicksNoExamination) {
    window->setWorkStep(QV_WORK_STEP_SELECT_EXAM);
    window->showExamList({{.examCode = L"2026001", .examName = L"期中考试"}, {.examCode = L"2026002"}});
    auto& grid = dynamic_cast<QvExamInfoGrid&>(*window->bind("ExamList")->findChild<QAbstractScrollArea*>());
    const auto clickRow = [&](int row) { click(*grid.viewport(), grid.cellRect(row, 2).center()); };

    clickRow(1);
    EXPECT_EQ(grid.cell(1, 0).text, L"√");
    EXPECT_EQ(grid.getSelectedExam()->examName, L"期中考试");
    clickRow(0);
    EXPECT_EQ(grid.cell(1, 0).text, L"");
    EXPECT_FALSE(grid.getSelectedExam());
    clickRow(2);
    EXPECT_EQ(grid.getSelectedExam()->examCode, L"2026002");
    window->showExamList({{.examCode = L"2026003"}});
    EXPECT_FALSE(grid.getSelectedExam());
}

TEST_F(MainFrame, UnrecognisedSheetsCountOnceAmongTheFailures) {
    window->setWorkStep(QV_WORK_STEP_UPLOAD_FINISHED);
    for (const bool uploadedAnyway : {false, true}) {
        qvConfig.with([&](QvConfig& settings) { settings.uploadUnrecognised = uploadedAnyway; });
        window->showFinishCounts(30, 10, 4);
        EXPECT_EQ(text("FinishUploadErrorNumLabel"), uploadedAnyway ? L"10" : L"6");
        EXPECT_EQ(isShown("FinishOcrErrorLayout"), ! uploadedAnyway);
    }
}

TEST_F(MainFrame, TypedCountsMustMatchThePaper) {
    showPaper();
    window->selectPage(QvPage::TracedCheck);
    const std::tuple<const char*, const char*, const wchar_t*> steps[] = {
        {"TradScoreBoxNumEdit", "4", L"请输入选择题数量！"},
        {"TradChoiceQuestionNumEdit", "abc", L"您输入的选择题数量不正确，请检查！"},
        {"TradChoiceQuestionNumEdit", "20", L"您输入的登分框数量不正确，请检查！"}};
    for (const auto& [edit, typed, warning] : steps) {
        type(edit, typed);
        EXPECT_TRUE(window->editorPage.questionGridImageBox.isVisible());
        click("TradStartUploadButton");
        EXPECT_EQ(boxText(), warning);
        click("btn_ok");
        EXPECT_TRUE(window->editorPage.questionImageBox.isVisible());
    }
    EXPECT_EQ(text("TradScoreBoxNumErrorLabel"), L"您输入的登分框数量与识别（3个）不符，请重新填写或者刷新试卷");
}

TEST_F(MainFrame, ZoomIsClampedAndFullScreenEndsWithTheEditor) {
    showPaper();
    window->paperPages.setImageZoom(250);
    click("NetImageRatioSubButton");
    EXPECT_EQ(text("TradImageRatioLabel"), L"190%");
    EXPECT_DOUBLE_EQ(window->editorPage.questionImageBox.zoom(), 1.9);

    click("NetFullScreenButton");
    EXPECT_FALSE(isShown("TitleBar"));
    window->setWorkStep(QV_WORK_STEP_UPLOADING);
    EXPECT_TRUE(isShown("TitleBar"));
    EXPECT_TRUE(window->editorPage.paperInfo.questions.empty());
}

TEST_F(MainFrame, NoTextIsClippedInTheSmallestWindow) {
    showPaper();
    window->showFinishCounts(5000, 1000, 500);
    show(*window, {800, 600});
    ASSERT_EQ(window->size(), QSize(800, 600));
    for (int page = 0; page <= static_cast<int>(QvPage::MixedFinish); ++page) {
        window->selectPage(static_cast<QvPage>(page));
        settle();
        for (const QWidget* control : window->findChildren<QWidget*>()) {
            const QString caption = control->property("text").toString();
            if (! control->isVisible() || control->property("wordWrap").toBool())
                continue;
            EXPECT_GE(control->width(), control->fontMetrics().horizontalAdvance(caption)) << caption.toStdString();
        }
    }
}

// Only a paper that was compared with the service's becomes the standard, whatever the operator answers.
TEST_F(MainFrame, APaperRefusedForItsQuestionCountIsNotMadeTheStandard) {
    const std::tuple<std::function<void(QvPaperInfo&)>, const wchar_t*, bool> cases[] = {
        {[](QvPaperInfo& theirs) { theirs.questions.pop_back(); }, L"题目数量与服务端记录不符！", false},
        {[](QvPaperInfo& theirs) { theirs.questions[0].type = QV_QUESTION_SUBJECTIVE; }, L"第1题类型不符 共1个错误",
         true},
    };
    showPaper();
    qvStandardFromService = true;
    for (const auto& [change, warning, adopted] : cases) {
        QvPaperInfo theirs = window->editorPage.paperInfo;
        change(theirs);
        qvServerStandardPaper.set(theirs);
        qvStandardPaper.set({.examName = L"之前的标准"});
        click("NetStartUploadButton");
        EXPECT_EQ(boxText(), warning);
        click("btn_ok");
        EXPECT_EQ(qvStandardPaper.get().examName != L"之前的标准", adopted) << qvToQt(warning).toStdString();
    }
    qvStandardFromService = false;
}

TEST_F(MainFrame, AnAbsentPupilIsMarkedOnlyByTheRowsOwnUpdate) {
    QvWorkTaskItem item{.imagePath = L"/scans/sheet.jpg", .ocrState = QV_TASK_STATE_PROCESSING};
    item.paperInfo.studentId = {.type = QV_STUDENT_ID_QR_CODE, .code = {.text = L"20240117"}};
    item.paperInfo.absent.filled = true;
    qvWorkTask.taskArray.assign(1, item);
    const QvWorkTaskGrid& grid = window->uploadPage.workTaskGrid;

    window->showScanCount(1);
    const std::wstring student = grid.cell(1, 2).text;
    EXPECT_THAT(grid.cell(1, 2).text, testing::Not(testing::HasSubstr(L"缺考")));
    EXPECT_EQ(grid.cell(1, 3).text, L"正在处理");
    window->updateTaskRow(0);
    EXPECT_EQ(grid.cell(1, 2).text, student + L" 缺考");
    window->showScanCount(1);
    EXPECT_EQ(grid.cell(1, 2).text, student);
}

// The quickest of many rounds leaves out whatever else the machine is doing.
TEST_F(MainFrame, ARowUpdateCostsTheSameInABatchOf5000) {
    window->setWorkStep(QV_WORK_STEP_UPLOADING);
    QvWorkTaskGrid& grid = window->uploadPage.workTaskGrid;
    const auto quickestNs = [](const std::function<void()>& work) {
        qint64 quickest = INT64_MAX;
        for (int round = 0; round < 30; ++round) {
            QElapsedTimer timer;
            timer.start();
            work();
            quickest = std::min(quickest, timer.nsecsElapsed());
        }
        return quickest;
    };
    const auto costsWith = [&](unsigned count) {
        qvWorkTask.taskArray.assign(count, {.imagePath = L"/scans/sheet.jpg"});
        window->showScanCount(count);
        grid.ensureRowVisible(static_cast<int>(count));
        settle();
        qvWorkTask.taskArray.back().ocrState = QV_TASK_STATE_SUCCESS;
        return std::pair{quickestNs([&] { window->updateTaskRow(count - 1); }),
                         quickestNs([&] { grid.viewport()->repaint(); })};
    };
    const auto [smallUpdate, smallPaint] = costsWith(50);
    const auto [largeUpdate, largePaint] = costsWith(5000);
    RecordProperty("updateNs", std::to_string(smallUpdate) + " " + std::to_string(largeUpdate));
    RecordProperty("paintNs", std::to_string(smallPaint) + " " + std::to_string(largePaint));

    EXPECT_EQ(grid.cell(5000, 3).text, L"√");
    EXPECT_LT(largeUpdate, 4 * smallUpdate);
    EXPECT_LT(largePaint, 4 * smallPaint);
    window->updateTaskRow(5000);  // one that has left the batch
    EXPECT_EQ(grid.rowCount(), 5001);
}

TEST(UploadSummary, FormsAreToldApartByTheirNumberAndPapersAreNot) {
    const auto item = [](const wchar_t* number, QV_TASK_STATE uploadState) {
        QvWorkTaskItem made{.ocrState = QV_TASK_STATE_SUCCESS, .uploadState = uploadState};
        made.paperInfo.examName = L"作业";
        made.paperInfo.paperNumber.type = QV_PAPER_NUMBER_QR_CODE;
        made.paperInfo.paperNumber.code.text = number;
        return made;
    };
    const std::vector items = {item(L"A1", QV_TASK_STATE_SUCCESS), item(L"A1", QV_TASK_STATE_CANCELLED),
                               item(L"A2", QV_TASK_STATE_NETWORK_ERROR)};
    using testing::FieldsAre;
    EXPECT_THAT(QvUploadFinishGrid::buildRows(items, true),
                ElementsAre(FieldsAre(L"A1", L"作业", L"——", 1, 1), FieldsAre(L"", L"未知考试试卷", L"——", 0, 1)));
    EXPECT_THAT(QvUploadFinishGrid::buildRows(items, false),
                ElementsAre(FieldsAre(L"A1", L"作业", L"——", 1, 0), FieldsAre(L"", L"未知错题登记纸", L"——", 0, 1),
                            FieldsAre(L"A2", L"作业", L"——", 0, 1)));
}

}  // namespace
