// The sheet view of the editor: the paper's areas drawn over the sheet, to be selected, moved, resized and added to.
#pragma once

#include <optional>

#include "paper/paper_info.h"
#include "ui/editor/rect_grip.h"
#include "widgets/image_box.h"
#include "workflow/editing/question_position.h"

class QvQuestionImageBox;

class QvQuestionImageBoxEventAgent {
public:
    virtual void onSelect(QvQuestionImageBox& sender, std::optional<QvQuestionPosition> position) = 0;
    virtual void onContextMenu(QvQuestionImageBox& sender, QvQuestionPosition position) = 0;
    virtual void onPositionChanged(QvQuestionImageBox& sender, QvQuestionPosition position) = 0;
    virtual void onNewRect(QvQuestionImageBox& sender, const cv::Rect& rect) = 0;

protected:
    ~QvQuestionImageBoxEventAgent() = default;
};

class QvQuestionImageBox : public LwcvImageBox {
public:
    QvQuestionImageBox(QvQuestionImageBoxEventAgent& agent, QvPaperInfo& paper) : agent_(agent), paper_(paper) {}

    bool editable = true;     // areas may be selected, moved, resized and removed
    bool drawEnabled = true;  // new rectangles may be drawn

    void select(std::optional<QvQuestionPosition> position);
    std::optional<QvQuestionPosition> selection() const { return selection_; }

    // Call after changing the paper.
    void redraw() { viewport()->update(); }

protected:
    void onLButtonDown(QPoint point) override;
    void onLButtonUp(QPoint point) override;
    void onRButtonDown(QPoint point) override;
    void onRButtonUp(QPoint point) override;
    void onMouseMove(QPoint point) override;
    Qt::CursorShape cursorAt(QPoint point) const override;
    void drawOverlay(QPainter& painter) const override;

private:
    enum class DragState { Idle, Pressed, Dragging };

    struct Hit {
        QvRectGrip grip;
        std::optional<QvQuestionPosition> position;  // none for the absent mark
    };

    std::optional<cv::Point> pointOnSheet(QPoint point) const;
    std::optional<Hit> hitTest(std::optional<cv::Point> point) const;
    std::optional<Hit> rightClickTarget(QPoint point) const;
    cv::Rect* grabbedRect();
    void drop();
    cv::Rect dragRect() const;
    void drawItems(QPainter& painter, const std::vector<cv::Rect>& items) const;
    void drawIdentity(QPainter& painter) const;

    QvQuestionImageBoxEventAgent& agent_;
    QvPaperInfo& paper_;
    std::optional<QvQuestionPosition> selection_;
    DragState dragState_ = DragState::Idle;
    cv::Point dragStart_;
    cv::Point dragPoint_;
    std::optional<Hit> grabbed_;  // none while a new rectangle is drawn
};
