// Cuts a printed choice area into bands at its rulings and collects the questions of each.
#include <opencv2/core.hpp>

#include <algorithm>

#include "foundation/check.h"
#include "imaging/image_helpers.h"
#include "ocr/grids/axis.h"
#include "ocr/grids/masks.h"
#include "ocr/grids/rects.h"
#include "ocr/questions/choice_band.h"
#include "ocr/questions/choice_question.h"

namespace {

// Sizes are pixels of the joined page image, 100 to the inch.
constexpr int kInkWindow = 11;
constexpr int kInkContrast = 12;  // grey levels
constexpr int kRulingThickness = 3;
constexpr int kRulingLength = 65;
constexpr int kRulingShortfall = 10;  // against the side of an area too small for that length
constexpr double kDarkShare = 0.02;

constexpr QvRulingLimits kRulingLimits{.clearBelow = 0.2, .ruledAbove = 0.4};
constexpr int kMinBandHeight = 10;
constexpr int kBandMargin = 3;

cv::Mat rulingsAlong(const cv::Mat& ink, QvAxis direction) {
    const int side = direction == QvAxis::X ? ink.cols : ink.rows;
    cv::Mat rulings = ink.clone();
    qvOpenMask(rulings, qvAlong(direction, std::min((side - kRulingShortfall) | 1, kRulingLength)), QvOutside::Blank);
    qvOpenMask(rulings, qvAlong(direction, 1, kRulingThickness), QvOutside::Ignored);
    qvDilateMask(rulings, {kRulingThickness, kRulingThickness});
    return rulings;
}

// What follows the last ruling is outside the frame and makes no band.
std::vector<cv::Rect> bandsBetween(const cv::Mat& rulings) {
    std::vector<cv::Rect> bands;
    int top = 0;
    for (const int bottom : qvRulingEdges(rulings, kRulingLimits, true)) {
        const cv::Rect run(0, top, rulings.cols, bottom - top);
        if (run.height >= kMinBandHeight)
            bands.push_back(qvClipRect(qvGrowRect(run, kBandMargin), rulings.size()));
        top = bottom;
    }
    return bands;
}

std::vector<QvQuestionInfo> questionsOfBand(const cv::Mat& band, const QvDiscernParams& params) {
    const bool triesRows = (params.choiceOrientation & QV_CHOICE_ORIENTATION_HORIZONTAL) != 0;
    const bool triesColumns = (params.choiceOrientation & QV_CHOICE_ORIENTATION_VERTICAL) != 0;
    QvChoiceBand rows = triesRows ? qvFindChoiceRows(band, params) : QvChoiceBand();
    QvChoiceBand columns = triesColumns ? qvFindChoiceColumns(band, params) : QvChoiceBand();
    return std::move(columns.score > rows.score ? columns.questions : rows.questions);
}

std::vector<std::wstring> optionTexts(std::size_t count, const QvDiscernParams& params) {
    if (count == 2 && params.choiceTextType == QV_CHOICE_TEXT_TRUE_FALSE)
        return {L"T", L"F"};
    std::vector<std::wstring> texts;
    for (wchar_t letter = L'A'; texts.size() < count; ++letter)
        texts.emplace_back(1, letter);
    return texts;
}

void moveBy(QvQuestionInfo& question, cv::Point offset) {
    question.pos[0] += offset;
    for (cv::Rect& option : question.itemPos)
        option += offset;
}

}  // namespace

bool qvFindChoiceQuestions(std::vector<QvQuestionInfo>& questions, const cv::Mat& gray, const cv::Rect& area,
                           const QvDiscernParams& params) {
    QV_ASSERT(! gray.empty() && gray.type() == CV_8UC1);
    const cv::Rect frame = qvClipRect(area, gray.size());
    if (std::min(frame.width, frame.height) < kRulingShortfall)
        return ! frame.empty();

    cv::Mat image = gray(frame).clone();
    cv::Mat ink = qvInkMask(image, kInkWindow, kInkContrast);
    qvCloseMask(ink, {kRulingThickness, kRulingThickness});
    const cv::Mat horizontalRulings = rulingsAlong(ink, QvAxis::X);
    lwcvStretchContrast(image, image, kDarkShare);
    image |= horizontalRulings | rulingsAlong(ink, QvAxis::Y);

    for (const cv::Rect& band : bandsBetween(horizontalRulings)) {
        for (QvQuestionInfo& question : questionsOfBand(image(band), params)) {
            moveBy(question, frame.tl() + band.tl());
            question.itemText = optionTexts(question.itemPos.size(), params);
            questions.push_back(std::move(question));
        }
    }
    return true;
}
