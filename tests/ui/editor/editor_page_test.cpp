#include "ui/dialogs/object_dialog.h"
#include "ui/editor/editor_fixture.h"
#include "workflow/standard_paper.h"

namespace {

constexpr int kNumberColumn = 1;
constexpr int kAnswerColumn = 2;

// A blank sheet with two subjective questions, the second in two places, and then two choices. The rectangles
// are 100 x 40, and lie 60 apart from the top down.
class Editor : public EditorFixture {
protected:
    static cv::Rect area(int index) { return {50, 20 + 60 * index, 100, 40}; }

    void load(QV_MARKING_MODE mode = QV_MARKING_MODE_TRACELESS, bool fromService = false) {
        if (! window)
            openWindow();
        QvPaperInfo paper;
        paper.questions = {{.type = QV_QUESTION_SUBJECTIVE, .pos = {area(0)}, .autoNo = 1, .questionNo = L"1"},
                           {.type = QV_QUESTION_SUBJECTIVE, .pos = {area(1), area(2)}, .autoNo = 2, .questionNo = L"2"},
                           {.pos = {area(3)}, .answer = L"B", .autoNo = 3, .questionNo = L"3"},
                           {.pos = {area(4)}, .autoNo = 4, .questionNo = L"4"}};
        paper.absent = {QV_FILL_SMEAR_BOX, area(5)};
        qvExamInfo.set({.markingMode = mode});
        qvStandardPaper.set(paper);
        qvStandardImage.set(cv::Mat(400, 400, CV_8UC3, cv::Scalar::all(255)));
        qvStandardFromService = fromService;
        window->showPaperCheck();
        window->setWorkStep(QV_WORK_STEP_EDIT_QUESTIONS);
        settle();
    }

    QvPaperInfo& paper() const { return editor().paperInfo; }
    QColor colorAt(cv::Point point) const {
        return sheetView().viewport()->grab().toImage().pixelColor(sheetView().imageToClient(point));
    }
};

TEST_F(Editor, AnAreaIsMovedByItsInsideAndResizedByItsEdges) {
    const struct {
        cv::Point from, to;
        cv::Rect expected;
    } cases[] = {{{100, 40}, {130, 50}, {80, 30, 100, 40}},
                 {{152, 62}, {200, 70}, {50, 20, 150, 50}},
                 {{48, 40}, {300, 10}, {144, 20, 6, 40}},
                 {{100, 22}, {0, 10}, {50, 10, 100, 50}},
                 {{53, 40}, {53, 40}, area(0)},
                 {{100, 40}, {-30, 40}, {0, 20, 50, 40}}};
    for (const auto& [from, to, expected] : cases) {
        load();
        drag(sheetView(), from, to);
        EXPECT_EQ(paper().questions[0].pos[0], expected);
        EXPECT_EQ(paper().questions.size(), 4);
    }
    drag(sheetView(), centreOf(area(5)), centreOf(area(5)) + cv::Point(280, 0));
    EXPECT_EQ(paper().absent.pos, cv::Rect(330, 320, 70, 40));
    rightClick(centreOf(paper().absent.pos));
    EXPECT_EQ(paper().absent.kind, QV_FILL_NONE);
}

TEST_F(Editor, TheRightButtonDoesNothingDuringADrag) {
    load();
    QTest::mousePress(sheetView().viewport(), Qt::LeftButton, {}, sheetView().imageToClient(centreOf(area(0))));
    rightClick(centreOf(area(0)));
    EXPECT_FALSE(QApplication::activePopupWidget());
}

TEST_F(Editor, AModelsCodeIsShownByItsArea) {
    load();
    paper().studentId = {.type = QV_STUDENT_ID_ANY_QR_CODE, .code = {.area = {250, 30, 80, 80}}};
    EXPECT_EQ(colorAt({250, 30}), Qt::blue);
}

TEST_F(Editor, TheSheetAndTheGridsShareOneSelection) {
    load();
    drag(sheetView(), centreOf(area(2)), centreOf(area(2)));
    EXPECT_EQ(editor().subjectiveGrid.getSelection().rowBegin, 3);
    EXPECT_EQ(colorAt(area(0).tl()), Qt::blue);
    EXPECT_EQ(colorAt(area(1).tl()), Qt::cyan);
    EXPECT_EQ(colorAt(area(2).tl()), Qt::green);

    click(*editor().choiceGrid.viewport(), editor().choiceGrid.cellRect(2, 0).center());
    EXPECT_EQ(sheetView().selection(), (QvQuestionPosition{3, 0}));
    EXPECT_EQ(editor().subjectiveGrid.getSelection(), LwGridSelection());

    drag(sheetView(), {300, 300}, {304, 304});
    EXPECT_EQ(sheetView().selection(), std::nullopt);
    EXPECT_EQ(paper().questions.size(), 4);
}

TEST_F(Editor, RowsAndSelectionFollowAMergeASplitAndADeletion) {
    load();
    QvQuestionGrid& grid = editor().subjectiveGrid;
    edit(grid, 1, kNumberColumn, "2");
    EXPECT_EQ(sheetView().selection(), (QvQuestionPosition{0, 2}));
    EXPECT_EQ(grid.getSelection().rowBegin, 1);
    EXPECT_EQ(columnOf(grid, kNumberColumn), L"2 2 2");
    EXPECT_EQ(columnOf(editor().choiceGrid, kNumberColumn), L"3 4");

    edit(grid, 2, kNumberColumn, "1");
    EXPECT_EQ(paper().questions.at(3).pos, std::vector{area(1)});
    EXPECT_EQ(grid.getSelection().rowBegin, 2);
    EXPECT_EQ(columnOf(grid, kNumberColumn), L"2 1 2");

    deleteAt(centreOf(area(3)));
    deleteAt(centreOf(area(2)));
    EXPECT_EQ(columnOf(grid, 0) + L", " + columnOf(grid, kNumberColumn), L"1 3, 2 1");
    click("NetQuestionSortButton");
    EXPECT_EQ(columnOf(grid, kNumberColumn), L"1 2");

    edit(grid, 1, kNumberColumn, "4");
    EXPECT_EQ(boxText(), L"题号“4”已存在，且无法合并，请重新输入！");
}

TEST_F(Editor, AnOpenEditIsKeptWhenAButtonIsClicked) {
    load();
    click(*editor().choiceGrid.viewport(), editor().choiceGrid.cellRect(1, kAnswerColumn).center());
    QTest::keyClicks(window->focusWidget(), "ca");
    click("NetStartUploadButton");
    EXPECT_EQ(qvStandardPaper.get().questions[2].answer, L"AC");
}

TEST_F(Editor, AnEditThatIsRefusedHoldsBackTheButtonThatEndedIt) {
    load();
    click(*editor().choiceGrid.viewport(), editor().choiceGrid.cellRect(1, kNumberColumn).center());
    QTest::keyClicks(window->focusWidget(), "4");
    click("NetStartUploadButton");
    click("btn_ok");
    EXPECT_EQ(boxText(), L"");
}

TEST_F(Editor, PassingOverAnAnswerLeavesItAndItsTypeAlone) {
    load();
    QvQuestionGrid& grid = editor().choiceGrid;
    paper().questions[2].answer = L"A";
    paper().questions[3].answer = L"对";
    editor().setQuestionScores(3, 3, QV_QUESTION_MULTIPLE_CHOICE, 2);
    for (const int row : {1, 2, 1})
        click(*grid.viewport(), grid.cellRect(row, kAnswerColumn).center());
    EXPECT_EQ(rowOf(grid, 1) + L", " + rowOf(grid, 2), L"3 3 A 2 多选题 0, 4 4 对 0 单选题 0");
}

TEST_F(Editor, AColumnStaysAsWideAsItWasDragged) {
    load();
    QvQuestionGrid& grid = editor().choiceGrid;
    const QRect header = grid.cellRect(0, kNumberColumn);
    const QPoint border(header.right() + 1, header.center().y());
    dragMouse(grid.viewport(), border, border + QPoint(60, 0));
    settle();
    EXPECT_EQ(grid.cellRect(0, kNumberColumn).width(), header.width() + 60);
}

TEST_F(Editor, ColumnsFollowTheMarkingMode) {
    load(QV_MARKING_MODE_TRACED);
    EXPECT_EQ(rowOf(editor().choiceGrid, 0), L"编号 题号 答案 题类型");
    EXPECT_EQ(rowOf(editor().subjectiveGrid, 0), L"编号 题号");
    EXPECT_FALSE(isShown("NetChoiceQuestionBulkEditingButton"));
    load();
    EXPECT_EQ(rowOf(editor().choiceGrid, 1), L"3 3  0 单选题 0");
    EXPECT_EQ(rowOf(editor().subjectiveGrid, 0), L"编号 题号 满分 答不全得分");
}

TEST_F(Editor, TheServicesModelPaperCanOnlyBeLookedAt) {
    load(QV_MARKING_MODE_TRACELESS, true);
    drag(sheetView(), centreOf(area(0)), {300, 100});
    draw({200, 200, 50, 50});
    edit(editor().choiceGrid, 1, kNumberColumn, "9");
    rightClick(centreOf(area(5)));
    QTest::mouseClick(editor().choiceGrid.viewport(), Qt::RightButton, {}, editor().choiceGrid.cellRect(1, 1).center());
    EXPECT_FALSE(QApplication::activePopupWidget());
    EXPECT_EQ(paper().questions.size(), 4);
    EXPECT_EQ(paper().questions[0].pos[0], area(0));
    EXPECT_EQ(paper().questions[2].questionNo, L"3");
    EXPECT_EQ(paper().absent.kind, QV_FILL_SMEAR_BOX);
}

TEST_F(Editor, ACancelledOrSenselessObjectChangesNothing) {
    load();
    click("NetBoxSelectChoiceOption");
    inNextDialog([](QWidget& dialog) { click(*dialog.findChild<QWidget*>("btn_cancel")); });
    draw({200, 200, 100, 100});
    EXPECT_EQ(boxText(), L"");
    draw({200, 200, 100, 100}, {{"number", "none"}, {"item_number", "999999999"}});
    EXPECT_EQ(boxText(), L"没有发现填涂选择题");
    EXPECT_EQ(paper().questions.size(), 4);
}

TEST_F(Editor, TheMosaicDeletesByItsMarksAlone) {
    load();
    paper().questions[0].pos[0].x = 1000;  // off the sheet, but it keeps its cell
    window->selectPage(QvPage::TracedCheck);
    click("TradScoreBoxNumEdit");
    QvQuestionGridImageBox& mosaic = editor().questionGridImageBox;
    ASSERT_EQ(mosaic.image().size(), cv::Size(3 * 68, 68));
    turnWheel(mosaic.viewport(), 1);
    settle();
    for (const cv::Point point : {cv::Point(100, 8), {128, 30}, {128, -8}, {264, 8}, {128, 8}})
        click(*mosaic.viewport(), mosaic.imageToClient(point));
    EXPECT_EQ(paper().questions[1].pos, std::vector{area(2)});
    EXPECT_EQ(mosaic.image().cols, 2 * 68);
    click("TradChoiceQuestionNumEdit");
    EXPECT_EQ(mosaic.image().size(), cv::Size(2 * 80, 32));
}

TEST_F(Editor, AMosaicFramesTheCropsMarginAndHasNoMarksWithoutTheirPicture) {
    load();
    paper().questions[0].pos[0] = {2, 100, 60, 56};  // cut by the sheet's left edge: its crop is 68 x 68
    window->selectPage(QvPage::TracedCheck);
    click("TradScoreBoxNumEdit");
    QvQuestionGridImageBox& mosaic = editor().questionGridImageBox;
    mosaic.deleteMark = cv::Mat();
    mosaic.rebuild();
    const cv::Mat first = mosaic.image()(cv::Rect(0, 0, 68, 68));
    EXPECT_EQ(first.at<cv::Vec3b>(34, 6), cv::Vec3b(255, 0, 0));
    EXPECT_EQ(first.at<cv::Vec3b>(34, 2), cv::Vec3b(255, 255, 255));

    turnWheel(mosaic.viewport(), 1);
    settle();
    click(*mosaic.viewport(), mosaic.imageToClient({128, 8}));
    EXPECT_EQ(paper().questions[1].pos.size(), 2);
}

TEST_F(Editor, TheObjectDialogStartsEachTypeFromItsDefaults) {
    QvObjectDialog dialog(nullptr, {.type = QV_OBJECT_FILLED_NUMBER}, QV_MARKING_MODE_TRACED);
    const auto choose = [&](const char* combo, const char* text) {
        dialog.bind<QComboBox>(combo)->setCurrentText(text);
    };
    const auto result = [&] {
        const QvObjectInfo object = dialog.objectInfo();
        return std::tuple(object.type, object.horizontal, object.number, object.itemNumber, object.itemTexts.back());
    };
    EXPECT_EQ(result(), std::tuple(QV_OBJECT_FILLED_NUMBER, false, 8, 10, L"9"));
    choose("combo_object_type", "多选题");
    choose("combo_object_item_number", "6");
    EXPECT_EQ(result(), std::tuple(QV_OBJECT_MULTIPLE_CHOICE, false, 5, 6, L"F"));
    choose("combo_object_type", "手写学生考号");
    EXPECT_TRUE(dialog.objectInfo().horizontal);
    EXPECT_TRUE(dialog.bind("object_item_text_group")->isHidden());
}

// Only the counts and texts that a type uses are set afresh; the others go back as they came.
TEST_F(Editor, TheObjectDialogHandsBackWhatATypeDoesNotUse) {
    QvObjectDialog dialog(nullptr, {QV_OBJECT_QR_NUMBER, false, 7, 3, {L"X", L"Y", L"Z"}}, QV_MARKING_MODE_TRACED);
    const auto result = [&] {
        const QvObjectInfo object = dialog.objectInfo();
        return std::tuple(object.type, object.horizontal, object.number, object.itemNumber, object.itemTexts);
    };
    const std::vector<std::wstring> given{L"X", L"Y", L"Z"};
    EXPECT_EQ(result(), std::tuple(QV_OBJECT_QR_NUMBER, false, 7, 3, given));
    dialog.bind<QComboBox>("combo_object_type")->setCurrentText("手写学生考号");
    EXPECT_EQ(result(), std::tuple(QV_OBJECT_HANDWRITTEN_NUMBER, true, 8, 3, given));
    dialog.bind<QComboBox>("combo_object_type")->setCurrentText("缺考填涂标记");
    EXPECT_EQ(result(), std::tuple(QV_OBJECT_ABSENT_MARK, true, 8, 3, given));
}

}  // namespace
