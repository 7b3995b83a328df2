#include "ui/editor/question_grid.h"

#include <algorithm>
#include <array>

#include "foundation/format.h"
#include "paper/texts.h"
#include "workflow/editing/question_areas.h"
#include "workflow/editing/question_values.h"

struct QvQuestionGrid::Column {
    enum class Shown { Always, ForChoices, WithScores };

    const wchar_t* header;
    int width;
    Shown shown;
    std::wstring (*text)(const QvQuestionInfo&);
    LW_GRID_EDIT_TYPE editType = LW_GRID_EDIT_NONE;
    void (*edit)(QvQuestionInfo&, const std::wstring&) = nullptr;  // none for the number: that concerns the whole paper
    const std::vector<std::wstring>* options = nullptr;
};

namespace {

using Column = QvQuestionGrid::Column;
using enum Column::Shown;

constexpr int kFontPixels = 13;

const std::vector<std::wstring> kAnswerOptions{L"A",  L"B",  L"C",   L"D",   L"AB",  L"AC",  L"AD",   L"BC",
                                               L"BD", L"CD", L"ABC", L"ABD", L"ACD", L"BCD", L"ABCD", L""};
const std::vector<std::wstring> kTypeOptions{L"单选题", L"多选题"};

constexpr auto kColumns = std::to_array<Column>({
    {L"编号", 35, Always, [](const QvQuestionInfo& q) { return std::to_wstring(q.autoNo); }},
    {L"题号", 45, Always, [](const QvQuestionInfo& q) { return q.questionNo; }, LW_GRID_EDIT_TEXT},
    {L"答案", 45, ForChoices, [](const QvQuestionInfo& q) { return q.answer; }, LW_GRID_EDIT_COMBO, qvEditAnswer,
     &kAnswerOptions},
    {L"满分", 40, WithScores, [](const QvQuestionInfo& q) { return qvFormatWstring(L"%g", q.fullScore); },
     LW_GRID_EDIT_TEXT, qvEditFullScore},
    {L"题类型", 60, ForChoices, [](const QvQuestionInfo& q) { return qvQuestionTypeText(q.type); }, LW_GRID_EDIT_LIST,
     qvEditType, &kTypeOptions},
    {L"答不全得分", 70, WithScores, [](const QvQuestionInfo& q) { return qvFormatWstring(L"%g", q.halfPoint); },
     LW_GRID_EDIT_TEXT, qvEditHalfPoint},
});

bool contains(const std::vector<QvQuestionPosition>& positions, QvQuestionPosition position) {
    return std::ranges::find(positions, position) != positions.end();
}

}  // namespace

QvQuestionGrid::QvQuestionGrid(QvQuestionGridEventAgent& agent, QvPaperInfo& paper, Kind kind)
    : agent_(agent), paper_(paper), kind_(kind) {
    setHeaderColumns(1, true);
    setEditOnClick(true);
    setSelectionMode(LwGridSelectionMode::Rows);
    setDefaultFont("宋体", kFontPixels);
    setScoresShown(true);
}

void QvQuestionGrid::setScoresShown(bool shown) {
    shownColumns_.clear();
    for (const Column& column : kColumns) {
        if (column.shown == Always || (column.shown == ForChoices ? kind_ == Kind::Choice : shown))
            shownColumns_.push_back(&column);
    }
    setRowCount(1);
    setColumnCount(static_cast<int>(shownColumns_.size()));
    for (int column = 0; column < columnCount(); ++column)
        setCellText(0, column, shownColumns_[column]->header);
    stripeRow(0);
    QvQuestionGrid::fitColumns();
    refresh(true);
}

// The columns right of the ordinal share whatever width is spare.
void QvQuestionGrid::fitColumns() {
    for (int column = 0; column < columnCount(); ++column)
        setColumnWidth(column, shownColumns_[column]->width);
    for (int column = 1; column < columnCount(); ++column)
        setColumnWidth(column, shownColumns_[column]->width + std::max(spareWidth(), 0) / (columnCount() - column));
}

void QvQuestionGrid::setEditable(bool editable) {
    editable_ = editable;
    refresh(false);
}

void QvQuestionGrid::refresh(bool rebuild) {
    // An editor left open would write into whichever question takes its row.
    endEdit(LwGridEditEnd::Cancelled);
    const std::vector<QvQuestionPosition> listed = qvListPositions(
        paper_, [this](QV_QUESTION_TYPE type) { return qvIsMarkedByHand(type) == (kind_ == Kind::Subjective); });
    std::erase_if(itemIndex_, [&](QvQuestionPosition position) { return rebuild || ! contains(listed, position); });
    for (const QvQuestionPosition position : listed) {
        if (! contains(itemIndex_, position))
            itemIndex_.push_back(position);
    }
    setRowCount(static_cast<int>(itemIndex_.size()) + 1);
    for (int row = 1; row < rowCount(); ++row)
        fillRow(row, paper_.questions[itemIndex_[row - 1].questionIndex]);
}

void QvQuestionGrid::fillRow(int row, const QvQuestionInfo& question) {
    for (int index = 0; index < columnCount(); ++index) {
        const Column& column = *shownColumns_[index];
        const bool fixedType = column.options == &kTypeOptions && ! qvIsChoice(question.type);
        setCellText(row, index, column.text(question));
        setCellEditType(row, index, editable_ && ! fixedType ? column.editType : LW_GRID_EDIT_NONE);
        setCellOptions(row, index, column.options);
    }
    stripeRow(row);
}

void QvQuestionGrid::removeIndexPosition(const QvRemovedPosition& removed) {
    std::erase(itemIndex_, removed.position);
    for (QvQuestionPosition& position : itemIndex_)
        position = removed.follow(position);
    refresh(false);
}

std::optional<QvQuestionPosition> QvQuestionGrid::positionOf(int row) const {
    if (row < 1 || row > std::ssize(itemIndex_) || ! qvHasPosition(paper_, itemIndex_[row - 1]))
        return std::nullopt;
    return itemIndex_[row - 1];
}

void QvQuestionGrid::select(std::optional<QvQuestionPosition> position) {
    const auto found = std::ranges::find(itemIndex_, position);
    const int row = found == itemIndex_.end() ? -1 : static_cast<int>(found - itemIndex_.begin()) + 1;
    LwGridCtl::setSelection(row < 0 ? LwGridSelection() : wholeRow(row));
    // Or typing would edit a question other than the one that looks selected.
    if (row != focusRow())
        setFocusCell(-1, -1);
    ensureRowVisible(row);
}

void QvQuestionGrid::setSelection(const LwGridSelection& selection) {
    LwGridCtl::setSelection(selection);
    if (const std::optional<QvQuestionPosition> position = positionOf(selection.rowBegin))
        agent_.onSelect(*this, *position);
}

void QvQuestionGrid::onLButtonUp(QPoint point) {
    const int row = rowAt(point.y());
    LwGridCtl::onLButtonUp(point);
    setSelection(positionOf(row) ? wholeRow(row) : LwGridSelection());
}

void QvQuestionGrid::onRButtonUp(QPoint point) {
    LwGridCtl::onRButtonUp(point);
    const int row = rowAt(point.y());
    if (const std::optional<QvQuestionPosition> position = positionOf(row)) {
        setSelection(wholeRow(row));
        agent_.onContextMenu(*this, *position);
    }
}

void QvQuestionGrid::onCellEdited(LwGridEditEnd reason, int row, int column, const std::wstring& text) {
    std::optional<QvQuestionPosition> position = positionOf(row);
    // A click opens the editor, and merely selecting a row must not rewrite its answer or its type.
    const bool untouched = reason == LwGridEditEnd::FocusLost && text == cell(row, column).text;
    if (reason == LwGridEditEnd::Cancelled || untouched || ! position)
        return;
    if (const auto edit = shownColumns_[column]->edit)
        edit(paper_.questions[position->questionIndex], text);
    else
        position = changeQuestionNumber(*position, text);
    refresh(false);
    agent_.onQuestionsChanged(*this, *position);
}

// A rectangle that goes to another question keeps its row.
QvQuestionPosition QvQuestionGrid::changeQuestionNumber(QvQuestionPosition position, const std::wstring& text) {
    const QvNumberChange change = qvChangeQuestionNumber(paper_, position, text);
    if (! change.refusal.empty())
        agent_.showMessage(*this, change.refusal);
    if (change.removed) {
        for (QvQuestionPosition& entry : itemIndex_)
            entry = entry == position ? change.position : change.removed->follow(entry);
    }
    return change.position;
}
