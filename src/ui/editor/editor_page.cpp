#include "ui/editor/editor_page.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

#include "foundation/text.h"
#include "paper/question_number.h"
#include "paper/texts.h"
#include "settings/config.h"
#include "ui/dialogs/object_dialog.h"
#include "widgets/skin.h"
#include "workflow/editing/drawn_object.h"
#include "workflow/editing/question_areas.h"
#include "workflow/editing/question_values.h"
#include "workflow/standard_paper.h"

namespace {

constexpr auto kEditingPrompt = "直接在试卷上拖拽鼠标画矩形进行切题操作，切题框可以移动和调整，右击可删除。";
constexpr auto kReadOnlyPrompt = "该考试上传过，不能修改。请核对试卷信息。如不正确，请纠正考试信息或更换试卷。";

constexpr std::pair<const char*, QvDrawIntent> kIntentOptions[] = {
    {"NetBoxSelectStudentOption", QvDrawIntent::Student},
    {"NetBoxSelectChoiceOption", QvDrawIntent::Choice},
    {"NetBoxSelectSubjectiveOption", QvDrawIntent::Subjective},
};

}  // namespace

QvEditorPage::QvEditorPage(QvPageHost& pageHost) : QvStepPage(pageHost), uiNetRightClickMenu(&pageHost.frame()) {
    placeViews();
    wireCommands();
}

void QvEditorPage::placeViews() {
    place("NetQuestionImagePos", questionImageBox);
    questionImageBox.setBackground(kDeskColor);
    questionImageBox.setFitMode(LwcvFitMode::Centred);
    place("TradImageBoxPos", questionGridImageBox);
    questionGridImageBox.setFitMode(LwcvFitMode::Centred);
    questionGridImageBox.deleteMark = qvLoadPngImage();
    place("NetChoiceQuestionGridPos", choiceGrid);
    place("NetSubjectiveQuestionGridPos", subjectiveGrid);
}

void QvEditorPage::wireCommands() {
    for (const auto& [name, intent] : kIntentOptions)
        drawIntents_.addButton(bind<QAbstractButton>(name), static_cast<int>(intent));
    uiNetRightClickMenu.addAction("删除", this, [this] { deletePosition(questionImageBox.selection()); });
    onClick("NetQuestionSortButton", [this] {
        qvSortQuestions(paperInfo.questions);
        rebuildGrids();
    });
    onClick("NetChoiceQuestionBulkEditingButton", [this] {
        const QString type = bind<QComboBox>("NetChoiceQuestionTypeCombo")->currentText();
        applyBulkRow("NetChoiceQuestion", qvQuestionTypeFromText(type.toStdWString()));
    });
    onClick("NetSubjectiveQuestionBulkEditingButton",
            [this] { applyBulkRow("NetSubjectiveQuestion", QV_QUESTION_SUBJECTIVE); });
}

void QvEditorPage::showPaperCheck() {
    paperInfo = qvStandardPaper.get();
    qvKeepOnlyTeacherAnswers(paperInfo);
    questionGridImageBox.sheetImage = qvStandardImage.get();
    questionGridImageBox.showDeleteMarks = ! qvStandardFromService;
    questionImageBox.setImage(questionGridImageBox.sheetImage);

    const bool scored = qvExamInfo.get().markingMode != QV_MARKING_MODE_TRACED;
    showControls({"NetChoiceQuestionGridLayout", "NetSubjectiveQuestionGridLayout"}, scored);
    choiceGrid.setScoresShown(scored);
    subjectiveGrid.setScoresShown(scored);
    rebuildGrids();
}

void QvEditorPage::clearPaper() {
    paperInfo = {};
    rebuildGrids();
}

void QvEditorPage::applyEditingRights() {
    const bool editable = ! qvStandardFromService;
    questionImageBox.editable = questionImageBox.drawEnabled = editable;
    choiceGrid.setEditable(editable);
    subjectiveGrid.setEditable(editable);
    showControls({"NetChangePageImageButton"}, editable);
    enableControls({"NetChoiceQuestionBulkEditingButton", "NetSubjectiveQuestionBulkEditingButton"}, editable);
    for (QAbstractButton* option : drawIntents_.buttons())
        option->setEnabled(editable);

    auto* prompt = bind<QLabel>("NetPromptsLabel");
    prompt->setText(editable ? kEditingPrompt : kReadOnlyPrompt);
    qvSetStyleState(*prompt, "tone", editable ? "quiet" : "alarm");
}

void QvEditorPage::onPageShown(QvPage page) {
    questionImageBox.drawEnabled = page == QvPage::Editor && ! qvStandardFromService;
    if (page != QvPage::Editor && page != QvPage::TracedCheck)
        return;
    place(page == QvPage::Editor ? "NetQuestionImagePos" : "TradImageBoxPos", questionImageBox);
    questionImageBox.show();
}

void QvEditorPage::rebuildGrids() {
    choiceGrid.refresh(true);
    subjectiveGrid.refresh(true);
    select(std::nullopt);
    showChanges();
}

void QvEditorPage::setQuestionScores(int first, int last, QV_QUESTION_TYPE type, double score) {
    qvSetQuestionScores(paperInfo, first, last, type, score);
    showChanges();
}

void QvEditorPage::applyBulkRow(const std::string& row, QV_QUESTION_TYPE type) {
    const auto text = [&](const char* edit) { return bind<QLineEdit>((row + edit).c_str())->text().toStdWString(); };
    setQuestionScores(lwLeadingInt(text("BegEdit")), lwLeadingInt(text("BackEdit")), type,
                      lwLeadingDouble(text("ScoreEdit")));
}

void QvEditorPage::showChanges() {
    choiceGrid.refresh(false);
    subjectiveGrid.refresh(false);
    questionImageBox.redraw();
    questionGridImageBox.rebuild();
    updatePaperSummary();
}

void QvEditorPage::select(std::optional<QvQuestionPosition> position) {
    questionImageBox.select(position);
    choiceGrid.select(position);
    subjectiveGrid.select(position);
}

void QvEditorPage::openContextMenu() {
    if (questionImageBox.editable)
        uiNetRightClickMenu.popup(QCursor::pos());
}

void QvEditorPage::deletePosition(std::optional<QvQuestionPosition> position) {
    const auto removed = position ? qvDeletePosition(paperInfo, *position) : std::nullopt;
    if (! removed)
        return;
    choiceGrid.removeIndexPosition(*removed);
    subjectiveGrid.removeIndexPosition(*removed);
    select(std::nullopt);
    showChanges();
}

void QvEditorPage::showMessage(QvQuestionGrid& /*sender*/, const std::wstring& text) {
    showWarning(text);
}

void QvEditorPage::onSelect(QvQuestionGrid& /*sender*/, QvQuestionPosition position) {
    select(position);
}

void QvEditorPage::onContextMenu(QvQuestionGrid& /*sender*/, QvQuestionPosition /*position*/) {
    openContextMenu();
}

void QvEditorPage::onQuestionsChanged(QvQuestionGrid& /*sender*/, QvQuestionPosition position) {
    // A merge may have removed a question from under its rows, which are always in the paper's order.
    choiceGrid.refresh(true);
    showChanges();
    select(position);
}

void QvEditorPage::onSelect(QvQuestionImageBox& /*sender*/, std::optional<QvQuestionPosition> position) {
    select(position);
}

void QvEditorPage::onContextMenu(QvQuestionImageBox& /*sender*/, QvQuestionPosition /*position*/) {
    openContextMenu();
}

void QvEditorPage::onPositionChanged(QvQuestionImageBox& sender, QvQuestionPosition position) {
    qvSettlePosition(paperInfo, sender.image(), position);
    showChanges();
    select(position);
}

void QvEditorPage::onNewRect(QvQuestionImageBox& sender, const cv::Rect& rect) {
    const QvDrawIntent intent =
        drawIntents_.checkedButton() ? static_cast<QvDrawIntent>(drawIntents_.checkedId()) : QvDrawIntent::None;
    const QV_MARKING_MODE mode = qvExamInfo.get().markingMode;
    QvObjectInfo object = qvPresetObject(intent, mode, sender.image(), rect);
    if (qvNeedsConfirmation(intent, object.type) && ! qvShowObjectDialog(host.frame(), object, mode))
        return;
    if (! qvAddDrawnObject(paperInfo, sender.image(), rect, object, qvConfig.get().discern))
        showWarning(qvObjectNotFoundText(object.type));
    showChanges();
}

void QvEditorPage::onDeletePosition(QvQuestionGridImageBox& /*sender*/, QvQuestionPosition position) {
    deletePosition(position);
    rebuildGrids();
}
