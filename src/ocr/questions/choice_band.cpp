#include "ocr/questions/choice_band.h"

#include <algorithm>
#include <numeric>

#include "ocr/grids/full_filling_block_find.h"
#include "ocr/grids/rects.h"

void QvChoiceBand::add(QvQuestionInfo question) {
    // With no room for its number above it, it is more likely a slice through questions of the other direction.
    constexpr double kCrampedWeight = 0.5;
    const double weight = question.pos[0].y <= 0 ? kCrampedWeight : 1;
    score += weight * static_cast<double>(question.itemPos.size()) * question.locationQuality;
    questions.push_back(std::move(question));
}

QvSearchRange qvOptionCountRange(const QvDiscernParams& params) {
    return {params.minChoiceItemNum, params.maxChoiceItemNum,
            std::midpoint(params.minChoiceItemNum, params.maxChoiceItemNum), 0};
}

std::optional<QvQuestionInfo> qvLocateChoiceCandidate(const cv::Mat& band, const QvBlocksSearchParam& ranges) {
    QvBlocksParam grid;
    std::vector<cv::Rect> options;
    if (! qvFullFillingBlockFind(grid, band, ranges) || ! qvBlocksParamToRectList(options, grid))
        return std::nullopt;
    QvQuestionInfo question;
    question.locationQuality = qvBlocksQuality(grid);
    if (question.locationQuality < kQvMinChoiceQuality)
        return std::nullopt;
    question.locationDoubt = question.locationQuality < kQvSureChoiceQuality;
    qvPlaceChoiceOptions(question, std::move(options));
    return question;
}

void qvPlaceChoiceOptions(QvQuestionInfo& question, std::vector<cv::Rect> options) {
    question.itemPos = std::move(options);
    question.pos.resize(1);
    qvBlocksBoundingRect(question.pos[0], question.itemPos, true);
}
