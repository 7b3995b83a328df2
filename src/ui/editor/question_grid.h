// The editor's table of questions: one row for each rectangle, with its number, answer, scores and type
// edited in place.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "paper/paper_info.h"
#include "widgets/grid_ctl.h"
#include "workflow/editing/question_position.h"

class QvQuestionGrid;

class QvQuestionGridEventAgent {
public:
    virtual void showMessage(QvQuestionGrid& sender, const std::wstring& text) = 0;
    virtual void onSelect(QvQuestionGrid& sender, QvQuestionPosition position) = 0;
    virtual void onContextMenu(QvQuestionGrid& sender, QvQuestionPosition position) = 0;
    virtual void onQuestionsChanged(QvQuestionGrid& sender, QvQuestionPosition position) = 0;

protected:
    ~QvQuestionGridEventAgent() = default;
};

class QvQuestionGrid : public LwGridCtl {
public:
    enum class Kind { Choice, Subjective };  // right/wrong boxes go with the first, score boxes with the second
    struct Column;

    QvQuestionGrid(QvQuestionGridEventAgent& agent, QvPaperInfo& paper, Kind kind);

    // Papers that the teacher has marked already carry their own scores, and get no score columns.
    void setScoresShown(bool shown);
    void setEditable(bool editable);

    // Without `rebuild` the rows keep their order and new ones go to the end.
    void refresh(bool rebuild);

    // Follows a removal from the paper, keeping the other rows in their order.
    void removeIndexPosition(const QvRemovedPosition& removed);

    // Does not tell the agent. A position that is not listed here clears the selection.
    void select(std::optional<QvQuestionPosition> position);

    void setSelection(const LwGridSelection& selection) override;

protected:
    void onLButtonUp(QPoint point) override;
    void onRButtonUp(QPoint point) override;
    void onCellEdited(LwGridEditEnd reason, int row, int column, const std::wstring& text) override;
    void fitColumns() override;

private:
    std::optional<QvQuestionPosition> positionOf(int row) const;
    void fillRow(int row, const QvQuestionInfo& question);
    QvQuestionPosition changeQuestionNumber(QvQuestionPosition position, const std::wstring& text);

    QvQuestionGridEventAgent& agent_;
    QvPaperInfo& paper_;
    Kind kind_;
    bool editable_ = true;
    std::vector<const Column*> shownColumns_;
    std::vector<QvQuestionPosition> itemIndex_;  // what the rows below the header show
};
