// The page-positioning view: shows a scan turned so that the page's frame is upright, and lets the operator
// move the frame and drag its edges.
#pragma once

#include <optional>

#include "ui/editor/rect_grip.h"
#include "widgets/image_box.h"

class QvRotateRectImageBox : public LwcvImageBox {
public:
    static constexpr int kUnscaledPercent = 100;

    // The scan is shown at 100 / `scalePercent` of its size: given its resolution, at 100 dpi.
    void setPageImage(const cv::Mat& image, int scalePercent = kUnscaledPercent);
    const cv::Mat& pageImage() const { return pageImage_; }

    // In pixels of the scan.
    void setRotatedRect(const cv::RotatedRect& frame);
    const cv::RotatedRect& rotatedRect() const { return rotatedRect_; }

    // Zooms to show the whole scan, as every resize of the view does.
    void fitToWindow();

protected:
    void onLButtonDown(QPoint point) override;
    void onLButtonUp(QPoint point) override;
    void onMouseMove(QPoint point) override;
    Qt::CursorShape cursorAt(QPoint point) const override;
    void drawOverlay(QPainter& painter) const override;
    bool event(QEvent* event) override;

private:
    void applyTransform();
    std::optional<QvRectGrip> hitTest(QPoint point) const;

    cv::Mat pageImage_;
    cv::Mat workImage_;
    double workScale_ = 1;
    cv::RotatedRect rotatedRect_;
    cv::Mat transform_;   // from the work image to the shown one
    cv::Rect selection_;  // the frame on the shown image
    std::optional<QvRectGrip> grip_;
};
