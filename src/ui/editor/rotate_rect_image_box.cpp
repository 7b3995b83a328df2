#include "ui/editor/rotate_rect_image_box.h"

#include <opencv2/imgproc.hpp>

#include <QEvent>
#include <algorithm>
#include <utility>

#include "imaging/image_helpers.h"

namespace {

// Pixels of the shown image.
constexpr int kEdgeReach = 8;
constexpr int kMinFrameSide = 4;
constexpr int kMaxOverhang = 50;  // for a page that the scanner has cut; further out the frame would be lost from sight

constexpr int kFrameThickness = 2;

// Undoes a turn by `degrees` and shifts the result to the origin; `turned` receives its size.
cv::Mat turningTransform(cv::Size size, double degrees, cv::Size& turned) {
    cv::Mat transform = cv::getRotationMatrix2D({0, 0}, degrees, 1);
    const cv::Point2f across = lwcvTransformPoint(transform, cv::Point(size.width, 0));
    const cv::Point2f down = lwcvTransformPoint(transform, cv::Point(0, size.height));
    transform.at<double>(0, 2) = -std::min(across.x, 0.F) - std::min(down.x, 0.F);
    transform.at<double>(1, 2) = -std::min(across.y, 0.F) - std::min(down.y, 0.F);
    turned = {cvRound(std::abs(across.x) + std::abs(down.x)), cvRound(std::abs(across.y) + std::abs(down.y))};
    return transform;
}

}  // namespace

void QvRotateRectImageBox::setPageImage(const cv::Mat& image, int scalePercent) {
    pageImage_ = workImage_ = image;
    workScale_ = scalePercent > 0 ? static_cast<double>(kUnscaledPercent) / scalePercent : 1;
    if (scalePercent != kUnscaledPercent && ! image.empty()) {
        const cv::Size size(std::max(cvRound(image.cols * workScale_), 1),
                            std::max(cvRound(image.rows * workScale_), 1));
        cv::resize(image, workImage_, size);
    }
    applyTransform();
}

void QvRotateRectImageBox::setRotatedRect(const cv::RotatedRect& frame) {
    rotatedRect_ = frame;
    applyTransform();
}

void QvRotateRectImageBox::applyTransform() {
    grip_.reset();
    cv::Mat turned;
    if (! workImage_.empty()) {
        cv::Size turnedSize;
        transform_ = turningTransform(workImage_.size(), rotatedRect_.angle, turnedSize);
        cv::warpAffine(workImage_, turned, transform_, turnedSize, cv::INTER_LINEAR, cv::BORDER_CONSTANT, kPaperWhite);

        const cv::Point2d centre = lwcvTransformPoint(transform_, rotatedRect_.center * workScale_);
        const cv::Size size = cv::Size2d(rotatedRect_.size) * workScale_;
        // Whole pixels of half the size: an odd side leaves its spare pixel on the right and at the bottom.
        const cv::Point half(size.width / 2, size.height / 2);
        selection_ = {cv::Point(centre - cv::Point2d(half)), size};
    }
    setImage(turned);
}

void QvRotateRectImageBox::fitToWindow() {
    const QSizeF room = contentsRect().size();
    if (! image().empty() && ! room.isEmpty())
        setZoom(std::min(room.width() / image().cols, room.height() / image().rows));
}

// Not resizeEvent: that is the viewport's, and also comes when a zoom brings up the scroll bars.
bool QvRotateRectImageBox::event(QEvent* event) {
    const bool handled = LwcvImageBox::event(event);
    if (event->type() == QEvent::Resize)
        fitToWindow();
    return handled;
}

std::optional<QvRectGrip> QvRotateRectImageBox::hitTest(QPoint point) const {
    const std::optional<cv::Point> onImage = clientToImage(point);
    return onImage ? qvHitTestRectEdge(*onImage, selection_, kEdgeReach) : std::nullopt;
}

void QvRotateRectImageBox::onLButtonDown(QPoint point) {
    grip_ = hitTest(point);
}

void QvRotateRectImageBox::onMouseMove(QPoint point) {
    if (const std::optional<cv::Point> pointer = clientToImage(point); pointer && grip_) {
        const cv::Point withinReach(std::clamp(pointer->x, -kMaxOverhang, image().cols + kMaxOverhang),
                                    std::clamp(pointer->y, -kMaxOverhang, image().rows + kMaxOverhang));
        grip_->drag(selection_, withinReach, kMinFrameSide);
        viewport()->update();
    }
}

void QvRotateRectImageBox::onLButtonUp(QPoint point) {
    onMouseMove(point);
    if (! std::exchange(grip_, std::nullopt))
        return;
    cv::Mat inverse;
    cv::invertAffineTransform(transform_, inverse);
    const cv::Point2f centre = cv::Point2f(selection_.tl() + selection_.br()) / 2;
    rotatedRect_.center = lwcvTransformPoint(inverse, centre) / workScale_;
    rotatedRect_.size = cv::Size2d(selection_.size()) / workScale_;
}

Qt::CursorShape QvRotateRectImageBox::cursorAt(QPoint point) const {
    const std::optional<QvRectGrip> grip = hitTest(point);
    return grip ? grip->cursor() : Qt::ArrowCursor;
}

void QvRotateRectImageBox::drawOverlay(QPainter& painter) const {
    drawOutline(painter, selection_, Qt::blue, kFrameThickness);
}
