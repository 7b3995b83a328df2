#include "ui/editor/question_image_box.h"

#include <algorithm>
#include <cstdlib>

#include "ocr/grids/rects.h"
#include "workflow/editing/question_areas.h"

namespace {

// Pixels of the sheet.
constexpr int kEdgeReach = 4;
constexpr int kMinSide = 6;
constexpr int kClickSlack = 5;  // a pointer that strays no further has clicked, not dragged

constexpr int kAreaThickness = 2;
constexpr int kItemThickness = 1;

}  // namespace

void QvQuestionImageBox::select(std::optional<QvQuestionPosition> position) {
    selection_ = position;
    redraw();
}

std::optional<cv::Point> QvQuestionImageBox::pointOnSheet(QPoint point) const {
    const std::optional<cv::Point> mapped = clientToImage(point);
    if (! mapped)
        return std::nullopt;
    return cv::Point(std::clamp(mapped->x, 0, image().cols - 1), std::clamp(mapped->y, 0, image().rows - 1));
}

std::optional<QvQuestionImageBox::Hit> QvQuestionImageBox::hitTest(std::optional<cv::Point> point) const {
    if (! editable || ! point)
        return std::nullopt;
    for (std::size_t question = 0; question < paper_.questions.size(); ++question) {
        const std::vector<cv::Rect>& rects = paper_.questions[question].pos;
        for (std::size_t pos = 0; pos < rects.size(); ++pos) {
            if (const auto grip = qvHitTestRectEdge(*point, rects[pos], kEdgeReach))
                return Hit{*grip, QvQuestionPosition{question, pos}};
        }
    }
    // A mark inside the paper-number box is found with that box, and has no place of its own.
    if (paper_.absent.kind == QV_FILL_SMEAR_BOX) {
        if (const auto grip = qvHitTestRectEdge(*point, paper_.absent.pos, kEdgeReach))
            return Hit{*grip, std::nullopt};
    }
    return std::nullopt;
}

cv::Rect* QvQuestionImageBox::grabbedRect() {
    if (! grabbed_ || ! editable)
        return nullptr;
    const std::optional<QvQuestionPosition> position = grabbed_->position;
    if (! position)
        return paper_.absent.kind == QV_FILL_SMEAR_BOX ? &paper_.absent.pos : nullptr;
    return qvHasPosition(paper_, *position) ? &paper_.questions[position->questionIndex].pos[position->posIndex]
                                            : nullptr;
}

cv::Rect QvQuestionImageBox::dragRect() const {
    const cv::Rect spanned(dragStart_, dragPoint_);
    return {spanned.x, spanned.y, std::max(spanned.width, kMinSide), std::max(spanned.height, kMinSide)};
}

void QvQuestionImageBox::onLButtonDown(QPoint point) {
    const std::optional<cv::Point> pointer = pointOnSheet(point);
    grabbed_ = hitTest(pointer);
    if (! pointer || (! grabbed_ && ! drawEnabled))
        return;
    dragState_ = DragState::Pressed;
    dragStart_ = dragPoint_ = *pointer;
    if (! grabbed_)
        select(std::nullopt);
    else if (grabbed_->position)
        select(grabbed_->position);
    agent_.onSelect(*this, selection_);
}

void QvQuestionImageBox::onMouseMove(QPoint point) {
    const std::optional<cv::Point> pointer = pointOnSheet(point);
    // A click that has not moved must not pull a nearby edge to the pointer.
    if (! pointer || dragState_ == DragState::Idle || *pointer == dragPoint_)
        return;
    dragPoint_ = *pointer;
    const cv::Point moved = dragPoint_ - dragStart_;
    if (std::abs(moved.x) > kClickSlack || std::abs(moved.y) > kClickSlack)
        dragState_ = DragState::Dragging;
    if (cv::Rect* rect = grabbedRect(); rect && grabbed_)
        grabbed_->grip.drag(*rect, dragPoint_, kMinSide);
    redraw();
}

// The drag ends only afterwards, so that a new rectangle stays in sight while the agent asks about it.
void QvQuestionImageBox::onLButtonUp(QPoint point) {
    onMouseMove(point);
    if (dragState_ != DragState::Idle)
        drop();
    dragState_ = DragState::Idle;
    redraw();
}

void QvQuestionImageBox::drop() {
    const bool dragged = dragState_ == DragState::Dragging;
    if (! grabbed_) {
        if (dragged && drawEnabled)
            agent_.onNewRect(*this, dragRect());
        return;
    }
    const std::optional<QvQuestionPosition> position = grabbed_->position;
    cv::Rect* rect = grabbedRect();
    if (! rect)
        return;
    // The agent hears neither of a nudge nor of the absent mark, and they too must stay on the sheet.
    if (dragged && position)
        agent_.onPositionChanged(*this, *position);
    else if (const cv::Rect onSheet = qvClipRect(*rect, image().size()); ! onSheet.empty())
        *rect = onSheet;
}

// Not during a drag: the menu would take the left button's release, and could delete what is being dragged.
std::optional<QvQuestionImageBox::Hit> QvQuestionImageBox::rightClickTarget(QPoint point) const {
    return dragState_ == DragState::Idle ? hitTest(clientToImage(point)) : std::nullopt;
}

void QvQuestionImageBox::onRButtonDown(QPoint point) {
    const std::optional<Hit> hit = rightClickTarget(point);
    if (! hit)
        return;
    if (hit->position) {
        selection_ = hit->position;
        agent_.onSelect(*this, selection_);
    } else {
        paper_.absent = {};
    }
    redraw();
}

void QvQuestionImageBox::onRButtonUp(QPoint point) {
    if (const std::optional<Hit> hit = rightClickTarget(point); hit && hit->position && selection_)
        agent_.onContextMenu(*this, *selection_);
}

Qt::CursorShape QvQuestionImageBox::cursorAt(QPoint point) const {
    if (const std::optional<Hit> hit = hitTest(clientToImage(point)))
        return hit->grip.cursor();
    return drawEnabled && displayRect().contains(point) ? Qt::CrossCursor : Qt::ArrowCursor;
}

void QvQuestionImageBox::drawOverlay(QPainter& painter) const {
    if (paper_.absent.kind != QV_FILL_NONE)
        drawOutline(painter, paper_.absent.pos, Qt::blue, kAreaThickness);
    drawIdentity(painter);
    for (std::size_t index = 0; index < paper_.questions.size(); ++index) {
        const QvQuestionInfo& question = paper_.questions[index];
        const QColor color = selection_ && selection_->questionIndex == index ? Qt::cyan : Qt::blue;
        for (const cv::Rect& rect : question.pos)
            drawOutline(painter, rect, color, kAreaThickness);
        drawItems(painter, question.itemPos);
    }
    // Last, because the rectangles of neighbouring choice questions overlap.
    if (selection_ && qvHasPosition(paper_, *selection_)) {
        const cv::Rect& selected = paper_.questions[selection_->questionIndex].pos[selection_->posIndex];
        drawOutline(painter, selected, Qt::green, kAreaThickness);
    }
    if (drawEnabled && ! grabbed_ && dragState_ == DragState::Dragging)
        drawOutline(painter, dragRect(), Qt::green, kAreaThickness);
}

void QvQuestionImageBox::drawIdentity(QPainter& painter) const {
    const QvStudentIdInfo& id = paper_.studentId;
    if (const std::optional<cv::Rect> area = qvIdentityArea(id))
        drawOutline(painter, *area, Qt::blue, kAreaThickness);
    if (id.type == QV_STUDENT_ID_HANDWRITTEN)
        drawItems(painter, id.handwritten.itemPos);
    if (id.type == QV_STUDENT_ID_NUMBER) {
        for (const std::vector<cv::Rect>& column : id.number.itemPos)
            drawItems(painter, column);
    }
}

void QvQuestionImageBox::drawItems(QPainter& painter, const std::vector<cv::Rect>& items) const {
    for (const cv::Rect& item : items)
        drawOutline(painter, item, Qt::red, kItemThickness);
}
