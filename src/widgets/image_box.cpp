#include "widgets/image_box.h"

#include <opencv2/imgproc.hpp>

#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>

#include "widgets/scrolling.h"

namespace {

// The image pixels seen along one axis of a zoomed view.
cv::Range visibleRange(int imageSize, int viewSize, int scroll, double zoom) {
    const int start = viewSize >= imageSize * zoom ? 0 : std::min(cvRound(scroll / zoom), imageSize);
    return {start, std::min(start + cvRound(viewSize / zoom), imageSize)};
}

int rescale(int offset, int from, int to) {
    return cvRound(static_cast<double>(offset) / from * to);
}

}  // namespace

LwcvImageBox::LwcvImageBox(QWidget* parent) : QAbstractScrollArea(parent) {
    setFrameShape(QFrame::NoFrame);
    viewport()->setMouseTracking(true);
}

void LwcvImageBox::setBackground(const QColor& color) {
    background_ = color;
    viewport()->update();
}

void LwcvImageBox::setFitMode(LwcvFitMode mode) {
    fitMode_ = mode;
    updateScrollBars();
}

void LwcvImageBox::setScrollBars(bool allowed) {
    scrollBars_ = allowed;
    updateScrollBars();
}

void LwcvImageBox::setZoom(double zoom) {
    zoom_ = zoom;
    updateScrollBars();
}

bool LwcvImageBox::setImage(const cv::Mat& image) {
    if (! image.empty() && image.type() != CV_8UC1 && image.type() != CV_8UC3)
        return false;
    image_ = image.clone();
    scaled_ = {};
    updateScrollBars();
    return true;
}

QSize LwcvImageBox::displaySize() const {
    if (image_.empty())
        return {0, 0};
    const QSizeF view = viewport()->size();
    if (fitMode_ == LwcvFitMode::Stretch)
        return view.toSize();
    const double scale = isZoomed() ? zoom_ : std::min(view.width() / image_.cols, view.height() / image_.rows);
    return {cvRound(image_.cols * scale), cvRound(image_.rows * scale)};
}

QRect LwcvImageBox::displayRect() const {
    const QSize size = displaySize().boundedTo(viewport()->size());
    const QSize spare = viewport()->size() - size;
    const bool centred = fitMode_ == LwcvFitMode::Centred && ! image_.empty();
    return {centred ? QPoint(spare.width() / 2, spare.height() / 2) : QPoint(), size};
}

cv::Rect LwcvImageBox::sourceRect() const {
    if (! isZoomed())
        return {0, 0, image_.cols, image_.rows};
    const cv::Range x = visibleRange(image_.cols, viewport()->width(), horizontalScrollBar()->value(), zoom_);
    const cv::Range y = visibleRange(image_.rows, viewport()->height(), verticalScrollBar()->value(), zoom_);
    return {x.start, y.start, x.size(), y.size()};
}

std::optional<cv::Point> LwcvImageBox::clientToImage(QPoint point) const {
    if (! showsAnything())
        return std::nullopt;
    const QRect display = displayRect();
    const cv::Rect source = sourceRect();
    return source.tl() + cv::Point(rescale(point.x() - display.x(), display.width(), source.width),
                                   rescale(point.y() - display.y(), display.height(), source.height));
}

QPoint LwcvImageBox::imageToClient(cv::Point point) const {
    const QRect display = displayRect();
    const cv::Rect source = sourceRect();
    if (source.empty())
        return {};
    return display.topLeft() + QPoint(rescale(point.x - source.x, source.width, display.width()),
                                      rescale(point.y - source.y, source.height, display.height()));
}

void LwcvImageBox::updateScrollBars() {
    lwSetScrollRanges(*this, scrollBars_ && isZoomed() ? displaySize() : QSize(0, 0));
    viewport()->update();
}

// Shrinking averages over areas: the painter's own bilinear filter drops thin printed lines.
const QImage& LwcvImageBox::scaledSource() {
    const cv::Rect source = sourceRect();
    const QSize size = displayRect().size() * devicePixelRatioF();
    if (scaled_.size() != size || scaledFrom_ != source) {
        scaled_ = QImage(size, image_.channels() == 1 ? QImage::Format_Grayscale8 : QImage::Format_BGR888);
        scaledFrom_ = source;
        cv::Mat pixels(size.height(), size.width(), image_.type(), scaled_.bits(), scaled_.bytesPerLine());
        const int filter = size.width() < source.width ? cv::INTER_AREA : cv::INTER_LINEAR;
        cv::resize(image_(source), pixels, pixels.size(), 0, 0, filter);
    }
    return scaled_;
}

void LwcvImageBox::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(viewport());
    painter.fillRect(viewport()->rect(), background_);
    if (! showsAnything())
        return;
    painter.drawImage(displayRect(), scaledSource());
    drawOverlay(painter);
}

void LwcvImageBox::drawOutline(QPainter& painter, const cv::Rect& rect, const QColor& color, int thickness) const {
    painter.setPen(QPen(color, thickness, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    painter.drawRect(QRect(imageToClient(rect.tl()), imageToClient(rect.br()) - QPoint(2, 2)));
}

void LwcvImageBox::resizeEvent(QResizeEvent* /*event*/) {
    updateScrollBars();
}

void LwcvImageBox::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        onLButtonDown(event->pos());
    else if (event->button() == Qt::RightButton)
        onRButtonDown(event->pos());
}

void LwcvImageBox::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        onLButtonUp(event->pos());
    else if (event->button() == Qt::RightButton)
        onRButtonUp(event->pos());
}

void LwcvImageBox::mouseMoveEvent(QMouseEvent* event) {
    if (event->buttons() == Qt::NoButton)
        viewport()->setCursor(cursorAt(event->pos()));
    else
        onMouseMove(event->pos());
}

void LwcvImageBox::wheelEvent(QWheelEvent* event) {
    if (focusPolicy() != Qt::NoFocus)
        setFocus();
    lwScrollByWheel(*this, *event);
}
