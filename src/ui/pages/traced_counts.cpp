#include "ui/pages/traced_counts.h"

#include <QEvent>

#include "foundation/format.h"
#include "foundation/text.h"
#include "workflow/editing/question_values.h"
#include "workflow/standard_paper.h"

namespace {

// Text after the number is ignored, and no number at all is 0.
bool differs(const QLineEdit& edit, int found) {
    return ! edit.text().isEmpty() && lwLeadingInt(edit.text().toStdWString()) != found;
}

std::wstring faultOf(const QLineEdit& edit, const std::wstring& kind, int found) {
    if (edit.text().isEmpty())
        return L"请输入" + kind + L"数量！";
    return differs(edit, found) ? L"您输入的" + kind + L"数量不正确，请检查！" : L"";
}

const wchar_t* prompt(bool mosaicShown) {
    if (! mosaicShown)
        return L"请注意核对试卷图片，若不正确，可以手动划题定位";
    return qvStandardFromService ? L"(请核对试卷信息，若异常，请尝试刷新试卷或者纠正考试编号)"
                                 : L"(如有错误的题目区域，请点击×删除，如有缺少，请点击刷新试卷或点击手动划题定位)";
}

}  // namespace

QvQuestionTotals::QvQuestionTotals(const QvPaperInfo& paper) {
    for (const QvQuestionInfo& question : paper.questions) {
        ++(qvIsMarkedByHand(question.type) ? other : objective);
        fullScore += question.fullScore;
    }
}

QvTracedCounts::QvTracedCounts(QvPageHost& pageHost, QvEditorPage& editor) : QvStepPage(pageHost), editor_(editor) {
    uiTradChoiceQuestionNumEdit->installEventFilter(this);
    uiTradScoreBoxNumEdit->installEventFilter(this);
    // A click on a delete mark must leave the focus in the edit, or the mosaic would go from under the pointer.
    editor_.questionGridImageBox.setFocusPolicy(Qt::NoFocus);
}

void QvTracedCounts::clear() {
    uiTradChoiceQuestionNumEdit->clear();
    uiTradScoreBoxNumEdit->clear();
}

void QvTracedCounts::update() {
    const QvQuestionTotals totals(editor_.paperInfo);
    setLabel("TradOcrTextLabel", editor_.questionGridImageBox.kindFilter == QvMosaicFilter::Choice
                                     ? qvFormatWstring(L"识别到 %d 个选择题", totals.objective)
                                     : qvFormatWstring(L"识别到 %d 个登分框", totals.other));
    showCountError(*uiTradChoiceQuestionNumEdit, "TradChoiceQuestionNumErrorLabel", L"客观题", totals.objective);
    showCountError(*uiTradScoreBoxNumEdit, "TradScoreBoxNumErrorLabel", L"登分框", totals.other);
    showMosaic(uiTradChoiceQuestionNumEdit->hasFocus() || uiTradScoreBoxNumEdit->hasFocus());
}

std::wstring QvTracedCounts::firstFault() const {
    const QvQuestionTotals totals(editor_.paperInfo);
    const std::wstring fault = faultOf(*uiTradChoiceQuestionNumEdit, L"选择题", totals.objective);
    return fault.empty() ? faultOf(*uiTradScoreBoxNumEdit, L"登分框", totals.other) : fault;
}

bool QvTracedCounts::eventFilter(QObject* edit, QEvent* event) {
    if (event->type() == QEvent::FocusIn) {
        editor_.questionGridImageBox.kindFilter =
            edit == uiTradChoiceQuestionNumEdit ? QvMosaicFilter::Choice : QvMosaicFilter::Subjective;
        editor_.questionGridImageBox.rebuild();
    }
    if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)
        update();
    return false;
}

void QvTracedCounts::showCountError(const QLineEdit& edit, const char* errorLabel, const wchar_t* kind, int found) {
    const std::wstring error =
        qvStandardFromService
            ? qvFormatWstring(L"您输入的%s数量与标准（%d个）不符，请重新填写或检查考试编号", kind, found)
            : qvFormatWstring(L"您输入的%s数量与识别（%d个）不符，请重新填写或者刷新试卷", kind, found);
    setLabel(errorLabel, differs(edit, found) ? error : L"");
}

void QvTracedCounts::showMosaic(bool shown) {
    editor_.questionGridImageBox.setVisible(shown);
    editor_.questionImageBox.setVisible(! shown);
    showControls({"TradOcrTextLabel"}, shown);
    showControls({"TradImageRatioLabel", "TradImageRatioPromptsLabel", "TradImageRatioSubButton",
                  "TradImageRatioAddButton", "TradImageRatioSlider"},
                 ! shown);
    setLabel("TradPromptsLabel", prompt(shown));
}
