#include "ocr/pages/pages_find_ostrel.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <optional>

#include "foundation/check.h"
#include "imaging/image_helpers.h"
#include "ocr/pages/angles.h"
#include "ocr/pages/mark_frames.h"
#include "ocr/pages/page_geometry.h"
#include "ocr/pages/page_template.h"

namespace {

// Sizes are pixels at 100 dpi.
struct MarkShape {
    QV_MARK_KIND kind;
    double longSide;
    double shortSide;
};
constexpr std::array<MarkShape, 2> kMarkShapes{{{QV_MARK_SQUARE, 12, 12}, {QV_MARK_BAR, 24, 12}}};
constexpr double kMaxShapeError = 0.4;

// Grey levels, by `anchorThreshold`: a mark must be dark, and must fill its rectangle in the ink mask.
struct Strictness {
    double maxGray;
    double minMask;
};
constexpr std::array<Strictness, 3> kStrictness{{{128, 200}, {150, 180}, {170, 160}}};

// What a mark's score is made of. Mid-grey earns nothing for darkness, an error of a half nothing for shape.
constexpr double kDarknessWeight = 0.6;
constexpr double kSideWeight = 0.1;
constexpr double kAspectWeight = 0.2;
constexpr double kMidGray = 128;
constexpr double kWorthlessError = 0.5;

// Marks count only in this share of the searched area along each of its edges.
constexpr double kBorderBand = 0.22;

// The marks stand inside the page, which is this much larger than their frame.
constexpr float kPageWidthPerFrame = 1.25F;
constexpr float kPageHeightPerFrame = 1.1F;

// The header's corner as a share of the page, and its size and that of its characters in pixels.
constexpr double kHeaderLeft = 0.07;
constexpr double kHeaderTop = 0.02;
const cv::Size kHeaderSize(200, 50);
const cv::Size kMinCharacter(3, 8);
const cv::Size kMaxCharacter(18, 20);
constexpr int kHeaderInkWindow = 15;
constexpr int kHeaderInkContrast = 16;
constexpr double kScorePerCharacter = 0.25;

cv::RotatedRect longSideFirst(const cv::RotatedRect& rect) {
    if (rect.size.height <= rect.size.width)
        return rect;
    return {rect.center,
            {rect.size.height, rect.size.width},
            static_cast<float>(qvNormalizedAngle(rect.angle + kRightAngle))};
}

double meanWithin(const cv::Mat& img, const cv::RotatedRect& rect) {
    cv::Mat cut;
    lwcvCropRotatedRect(img, rect, cut, rect.size, kPaperWhite);
    return cv::mean(cut)[0];
}

std::optional<QvPageMark> qvFitMark(const cv::Mat& grayImg, const cv::Mat& binaryImg, const cv::RotatedRect& rect,
                                    const MarkShape& shape, const Strictness& limits) {
    const cv::Size2d size = rect.size;
    const double widthError = std::abs(size.width - shape.longSide) / shape.longSide;
    const double heightError = std::abs(size.height - shape.shortSide) / shape.shortSide;
    if (std::max(widthError, heightError) > kMaxShapeError)
        return std::nullopt;
    const double aspectError = std::abs(shape.longSide / shape.shortSide - size.aspectRatio());
    if (aspectError > kMaxShapeError)
        return std::nullopt;
    const double gray = meanWithin(grayImg, rect);
    if (gray > limits.maxGray || meanWithin(binaryImg, rect) < limits.minMask)
        return std::nullopt;

    const auto corners = qvCornersOf(rect);
    const auto merit = [](double error) { return 1 - error / kWorthlessError; };
    const double score = kSideWeight * merit(widthError) + kDarknessWeight * (1 - gray / kMidGray) +
                         kSideWeight * merit(heightError) + kAspectWeight * merit(aspectError);
    return QvPageMark{shape.kind, {corners.begin(), corners.end()}, rect.center, rect.size, rect.angle, score};
}

bool liesInBorderBand(const QvPageMark& mark, cv::Size area) {
    const auto nearAnEnd = [](double at, int length) {
        return at < kBorderBand * length || at > (1 - kBorderBand) * length;
    };
    return nearAnEnd(mark.center.x, area.width) || nearAnEnd(mark.center.y, area.height);
}

double countCharacters(const cv::Mat& header) {
    cv::Mat ink;
    cv::adaptiveThreshold(header, ink, UCHAR_MAX, cv::ADAPTIVE_THRESH_MEAN_C, cv::THRESH_BINARY_INV, kHeaderInkWindow,
                          kHeaderInkContrast);
    std::vector<std::vector<cv::Point>> contours;
    cv::findContours(ink, contours, cv::RETR_EXTERNAL, cv::CHAIN_APPROX_SIMPLE);
    return static_cast<double>(std::ranges::count_if(contours, [](const auto& contour) {
        const cv::Rect box = cv::boundingRect(contour);
        return box.width >= kMinCharacter.width && box.width <= kMaxCharacter.width &&
               box.height >= kMinCharacter.height && box.height <= kMaxCharacter.height;
    }));
}

}  // namespace

bool QvPagesFindOstrel::refineMark(QvPageMark& mark, const cv::RotatedRect& blob, const cv::Mat& grayImg,
                                   const cv::Mat& binaryImg) const {
    const auto& limits =
        kStrictness[std::min(static_cast<std::size_t>(params().anchorThreshold), kStrictness.size() - 1)];
    bool fitted = false;
    for (const MarkShape& shape : kMarkShapes) {
        auto fit = qvFitMark(grayImg, binaryImg, longSideFirst(blob), shape, limits);
        if (fit && (! fitted || fit->score > mark.score)) {
            mark = std::move(*fit);
            fitted = true;
        }
    }
    return fitted;
}

QvPageGroup QvPagesFindOstrel::groupMarks(const QvPageMarks& marks, cv::Size area) const {
    QvPageMarks kept = marks;
    std::erase_if(kept, [&](const QvPageMark& mark) { return ! liesInBorderBand(mark, area); });
    QvPageGroup candidates;
    for (const cv::RotatedRect& frame : qvFindMarkFrames(kept)) {
        for (const cv::RotatedRect& position : {frame, qvTurnedOver(frame)}) {
            if (auto page = qvMatchPageTemplate(position, area, kept, params()))
                candidates.push_back(std::move(*page));
        }
    }
    return candidates;
}

QvPageGroup QvPagesFindOstrel::findPagesInRect(const QvPageMarks& marks, const cv::Mat& grayImg,
                                               const cv::Rect& rcPos) const {
    QvPageGroup pages = QvPagesFindBase::findPagesInRect(marks, grayImg, rcPos);
    for (QvPageLocation& page : pages) {
        page.position.size.width *= kPageWidthPerFrame;
        page.position.size.height *= kPageHeightPerFrame;
    }
    return pages;
}

double QvPagesFindOstrel::evaluateFront(const QvPageGroup& group, const cv::Mat& grayImg, int dpi) const {
    QV_ASSERT(! group.empty() && grayImg.type() == CV_8UC1);
    const cv::RotatedRect& position = group.front().position;
    cv::Mat page;
    lwcvCropRotatedRect(grayImg, position, page, qvSizeAtPageDpi(position.size, dpi), kPaperWhite);
    const cv::Point corner(cvRound(kHeaderLeft * page.cols), cvRound(kHeaderTop * page.rows));
    const cv::Mat header = page(cv::Rect(corner, kHeaderSize)).clone();
    const double darkness = 1 - cv::mean(header)[0] / UCHAR_MAX;
    return (countCharacters(header) + darkness) * kScorePerCharacter;
}

QV_TASK_STATE qvFindPages(QvPaperInfo& paper, const cv::Mat& img, const QvDiscernParams& params,
                          const QvPaperInfo* model) {
    return QvPagesFindOstrel(params, model).findPages(paper, img);
}
