// The model-paper editor: the working copy of the paper, its two views and its two grids, kept in step.
#pragma once

#include <QButtonGroup>
#include <QMenu>
#include <functional>

#include "paper/paper_info.h"
#include "ui/editor/question_grid.h"
#include "ui/editor/question_grid_image_box.h"
#include "ui/editor/question_image_box.h"
#include "ui/step_page.h"

class QvEditorPage : public QvStepPage,
                     private QvQuestionGridEventAgent,
                     private QvQuestionImageBoxEventAgent,
                     private QvQuestionGridImageBoxEventAgent {
public:
    explicit QvEditorPage(QvPageHost& pageHost);

    // Loads qvStandardPaper and qvStandardImage, dropping whatever the operator did before.
    void showPaperCheck();
    void clearPaper();

    // A model paper that the service holds already may only be looked at. Call at every change of the work step.
    void applyEditingRights();

    // Call for every page that is shown: the sheet view serves two of them, and only one lets the operator draw.
    void onPageShown(QvPage page);

    // Call after reordering the questions.
    void rebuildGrids();

    void setQuestionScores(int first, int last, QV_QUESTION_TYPE type, double score);

    // Called whenever the questions, their scores or the student's identity may have changed.
    std::function<void()> updatePaperSummary = [] {};

    QvPaperInfo paperInfo;
    QvQuestionImageBox questionImageBox{*this, paperInfo};
    QvQuestionGridImageBox questionGridImageBox{*this, paperInfo};
    QvQuestionGrid choiceGrid{*this, paperInfo, QvQuestionGrid::Kind::Choice};
    QvQuestionGrid subjectiveGrid{*this, paperInfo, QvQuestionGrid::Kind::Subjective};

private:
    void showMessage(QvQuestionGrid& sender, const std::wstring& text) override;
    void onSelect(QvQuestionGrid& sender, QvQuestionPosition position) override;
    void onContextMenu(QvQuestionGrid& sender, QvQuestionPosition position) override;
    void onQuestionsChanged(QvQuestionGrid& sender, QvQuestionPosition position) override;
    void onSelect(QvQuestionImageBox& sender, std::optional<QvQuestionPosition> position) override;
    void onContextMenu(QvQuestionImageBox& sender, QvQuestionPosition position) override;
    void onPositionChanged(QvQuestionImageBox& sender, QvQuestionPosition position) override;
    void onNewRect(QvQuestionImageBox& sender, const cv::Rect& rect) override;
    void onDeletePosition(QvQuestionGridImageBox& sender, QvQuestionPosition position) override;

    void placeViews();
    void wireCommands();
    void applyBulkRow(const std::string& row, QV_QUESTION_TYPE type);
    void select(std::optional<QvQuestionPosition> position);
    void openContextMenu();
    void deletePosition(std::optional<QvQuestionPosition> position);
    void showChanges();

    QButtonGroup drawIntents_;
    QMenu uiNetRightClickMenu;
};
