#include "ui/editor/question_grid_image_box.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>

#include "foundation/log.h"
#include "imaging/image_helpers.h"
#include "ocr/grids/rects.h"
#include "workflow/editing/question_areas.h"
#include "workflow/editing/question_values.h"

namespace {

// Pixels.
constexpr int kCropMargin = 6;
constexpr int kDeleteMarkSide = 16;
constexpr int kAreaThickness = 2;

const cv::Scalar kAreaBlue(255, 0, 0);
const cv::Scalar kItemRed(0, 0, 255);

bool passes(QvMosaicFilter filter, QV_QUESTION_TYPE type) {
    switch (filter) {
        case QvMosaicFilter::Choice: return qvIsChoice(type);
        case QvMosaicFilter::Subjective: return qvIsMarkedByHand(type);
        default: return true;
    }
}

}  // namespace

void QvQuestionGridImageBox::rebuild() {
    cells_ = shownPositions();
    geometry_ = chooseGeometry();
    const auto& [cell, perRow] = geometry_;
    const int count = static_cast<int>(cells_.size());
    const int rows = (count + perRow - 1) / perRow;
    const cv::Mat canvas(rows * cell.height, std::min(count, perRow) * cell.width, CV_8UC3, kPaperWhite);
    for (int index = 0; index < count; ++index) {
        const cv::Point corner(index % perRow * cell.width, index / perRow * cell.height);
        drawCell(canvas({corner, cell}), cells_[index]);
    }
    setImage(canvas);
}

std::vector<QvQuestionPosition> QvQuestionGridImageBox::shownPositions() const {
    return qvListPositions(paper_, [this](QV_QUESTION_TYPE type) { return passes(kindFilter, type); });
}

QvQuestionGridImageBox::Geometry QvQuestionGridImageBox::chooseGeometry() const {
    const Geometry square{{68, 68}, 8};
    const Geometry wide{{80, 32}, 8};
    const Geometry tall{{32, 80}, 16};
    if (kindFilter == QvMosaicFilter::Subjective)
        return square;
    const auto wideCount = std::ranges::count_if(cells_, [this](QvQuestionPosition position) {
        const cv::Rect& rect = paper_.questions[position.questionIndex].pos[position.posIndex];
        return rect.height < rect.width;
    });
    return 2 * wideCount > std::ssize(cells_) ? wide : tall;
}

void QvQuestionGridImageBox::drawCell(cv::Mat cell, QvQuestionPosition position) const {
    const QvQuestionInfo& question = paper_.questions[position.questionIndex];
    const cv::Rect& area = question.pos[position.posIndex];
    const cv::Rect crop = qvClipRect(qvGrowRect(area, kCropMargin), sheetImage.size());
    if (crop.empty())
        return;
    cv::Mat picture = sheetImage(crop).clone();
    if (picture.channels() == 1)
        cv::cvtColor(picture, picture, cv::COLOR_GRAY2BGR);
    // The frame marks the margin of the crop, so that cells read alike also where the sheet has cut it.
    const cv::Rect framed(kCropMargin, kCropMargin, crop.width - 2 * kCropMargin, crop.height - 2 * kCropMargin);
    cv::rectangle(picture, framed, kAreaBlue, kAreaThickness);
    for (const cv::Rect& item : question.itemPos)
        cv::rectangle(picture, item - crop.tl(), kItemRed);
    cv::resize(picture, cell, cell.size());
    if (showDeleteMarks && ! deleteMark.empty())
        drawDeleteMark(cell);
}

void QvQuestionGridImageBox::drawDeleteMark(const cv::Mat& cell) const {
    cv::Mat corner = cell({cell.cols - kDeleteMarkSide, 0, kDeleteMarkSide, kDeleteMarkSide});
    cv::Mat mark;
    cv::resize(deleteMark, mark, corner.size());
    if (mark.type() == CV_8UC4)
        lwcvAlphaBlend(corner, corner, 1.0, mark);
    else
        mark.copyTo(corner);
}

void QvQuestionGridImageBox::onLButtonUp(QPoint point) {
    const std::optional<cv::Point> at = clientToImage(point);
    if (! showDeleteMarks || ! at)
        return;
    const auto& [cell, perRow] = geometry_;
    const int column = at->x / cell.width;
    const int row = at->y / cell.height;
    const cv::Point offset(at->x % cell.width, at->y % cell.height);
    qvLogf(L"题目图片列表点击 x=%d, y=%d, col=%d, row=%d, offsetx=%d, offsety=%d", at->x, at->y, column, row, offset.x,
           offset.y);

    // Without a picture there is no mark to be hit.
    const bool onMark = ! deleteMark.empty() && offset.x >= cell.width - kDeleteMarkSide && offset.y <= kDeleteMarkSide;
    const int index = row * perRow + column;
    if (onMark && at->y >= 0 && column < perRow && index < std::ssize(cells_))
        agent_.onDeletePosition(*this, cells_[index]);
}
