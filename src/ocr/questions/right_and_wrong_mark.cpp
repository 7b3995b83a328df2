#include "ocr/questions/right_and_wrong_mark.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>

#include "foundation/check.h"
#include "ocr/grids/rects.h"
#include "ocr/questions/red_ink.h"
#include "ocr/questions/score_box.h"

namespace {

// Pixels.
const cv::Size kMinBox(20, 10);
const cv::Size kStrokeReach(5, 5);
constexpr int kSurroundings = 25;
constexpr int kMinStrokeLength = 12;

constexpr int kMinRedContrast = 32;  // levels of the red-ink map above the surroundings
constexpr double kSureFrom = 0.5;

std::vector<cv::Rect> redStrokes(const cv::Mat& box) {
    cv::Mat red;
    qvRedInkMap(box, red);
    cv::adaptiveThreshold(red, red, 255, cv::ADAPTIVE_THRESH_MEAN_C, cv::THRESH_BINARY, kSurroundings,
                          -kMinRedContrast);
    return qvFindStrokes(red, cv::getStructuringElement(cv::MORPH_ELLIPSE, kStrokeReach), kMinStrokeLength);
}

// The shares of the stroke's width left and right of `middle`; one is negative when the stroke lies wholly on
// the other side.
struct Sides {
    double left;
    double right;
};

Sides sidesOf(const cv::Rect& stroke, int middle) {
    return {static_cast<double>(middle - stroke.x) / stroke.width,
            static_cast<double>(stroke.br().x - middle) / stroke.width};
}

}  // namespace

bool qvRightAndWrongMarksDiscern(std::vector<QvQuestionInfo>& questions, const cv::Mat& img) {
    for (QvQuestionInfo& question : questions) {
        if (question.type == QV_QUESTION_RIGHT_WRONG)
            qvRightAndWrongMarkDiscern(question, img);
    }
    return true;
}

bool qvRightAndWrongMarkDiscern(QvQuestionInfo& inOutInfo, const cv::Mat& img) {
    QV_ASSERT(! img.empty() && img.type() == CV_8UC3);
    QV_ASSERT(inOutInfo.pos.size() == 1);
    const cv::Rect box = inOutInfo.pos.front();
    if (! qvRectInside(box, img.size()) || box.width < kMinBox.width || box.height < kMinBox.height) {
        inOutInfo.answer.clear();
        inOutInfo.unsure = true;
        inOutInfo.confidence = 0;
        return false;
    }
    bool left = false;
    bool right = false;
    inOutInfo.confidence = 1;
    for (const cv::Rect& stroke : redStrokes(img(box))) {
        const Sides sides = sidesOf(stroke, box.width / 2);
        (sides.right > sides.left ? right : left) = true;
        inOutInfo.confidence = std::min(inOutInfo.confidence, std::abs(sides.left - sides.right));
    }
    inOutInfo.answer = left || ! right ? L"T" : L"";
    if (right)
        inOutInfo.answer += L'F';
    inOutInfo.unsure = (left && right) || inOutInfo.confidence < kSureFrom;
    inOutInfo.locationDoubt = false;
    return true;
}

bool qvRightAndWrongMarkDiscernInRect(std::vector<QvQuestionInfo>& inOutPos, const cv::Mat& gray, const cv::Rect& rect,
                                      bool read, const cv::Mat& img, const QvDiscernParams& params) {
    if (! qvAddScoreBoxQuestion(inOutPos, gray, rect, params, /*read=*/false, img))
        return false;
    inOutPos.back().type = QV_QUESTION_RIGHT_WRONG;
    if (read)
        qvRightAndWrongMarkDiscern(inOutPos.back(), img);
    return true;
}
