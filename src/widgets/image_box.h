// A view of one grey or colour image, fitted to the widget or at a fixed zoom with scroll bars.
// Derived views draw over it and give the mouse a meaning.
#pragma once

#include <opencv2/core/mat.hpp>

#include <QAbstractScrollArea>
#include <QImage>
#include <optional>

// A background against which the edge of a white sheet shows.
constexpr QColor kDeskColor(220, 220, 220);

enum class LwcvFitMode { Stretch, Centred, TopLeft };

class LwcvImageBox : public QAbstractScrollArea {
public:
    explicit LwcvImageBox(QWidget* parent = nullptr);

    void setBackground(const QColor& color);
    void setFitMode(LwcvFitMode mode);
    void setScrollBars(bool allowed);

    // Display pixels per image pixel; 0 or less fits the image into the view.
    void setZoom(double zoom);
    double zoom() const { return zoom_; }

    // Copies an 8-bit grey or BGR image; an empty one clears the view, any other type is refused.
    bool setImage(const cv::Mat& image);
    const cv::Mat& image() const { return image_; }

    QSize displaySize() const;
    QRect displayRect() const;    // where in the viewport the image is drawn
    cv::Rect sourceRect() const;  // the part of the image that is drawn there

    // Not clamped to the image. Nothing without an image or while the view has no size.
    std::optional<cv::Point> clientToImage(QPoint point) const;
    QPoint imageToClient(cv::Point point) const;

    void updateScrollBars();

protected:
    virtual void onLButtonDown(QPoint /*point*/) {}
    virtual void onLButtonUp(QPoint point) { onMouseMove(point); }
    virtual void onRButtonDown(QPoint /*point*/) {}
    virtual void onRButtonUp(QPoint point) { onMouseMove(point); }
    virtual void onMouseMove(QPoint /*point*/) {}  // while a button is down
    virtual Qt::CursorShape cursorAt(QPoint /*point*/) const { return Qt::ArrowCursor; }

    // Runs after the image has been drawn.
    virtual void drawOverlay(QPainter& /*painter*/) const {}

    // The line keeps its thickness on the screen at every zoom.
    void drawOutline(QPainter& painter, const cv::Rect& rect, const QColor& color, int thickness) const;

    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    bool isZoomed() const { return fitMode_ != LwcvFitMode::Stretch && zoom_ > 0; }
    bool showsAnything() const { return ! displayRect().isEmpty() && ! sourceRect().empty(); }
    const QImage& scaledSource();

    QColor background_ = Qt::white;
    LwcvFitMode fitMode_ = LwcvFitMode::TopLeft;
    bool scrollBars_ = true;
    double zoom_ = 1.0;
    cv::Mat image_;

    // Kept so that dragging an overlay does not scale the image again.
    QImage scaled_;
    cv::Rect scaledFrom_;
};
