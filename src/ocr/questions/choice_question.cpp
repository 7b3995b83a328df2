#include "ocr/questions/choice_question.h"

#include <algorithm>
#include <cmath>

#include "foundation/check.h"
#include "ocr/grids/full_filling_probability.h"

namespace {

constexpr double kGrayEstimateWeight = 0.8;
constexpr double kInkEstimateWeight = 0.2;
constexpr double kFilled = 0.5;

// The least confidence of a sure answer, by whether the two estimates agree on every option.
constexpr double kMinConfidenceAgreed = 0.25;
constexpr double kMinConfidenceDisputed = 0.5;
constexpr double kMinConfidenceTimesQuality = 0.1;

}  // namespace

bool qvChoiceQuestionDiscern(QvQuestionInfo& inOutInfo, const cv::Mat& gray, QvScanKind scanKind) {
    QV_ASSERT(! gray.empty() && gray.type() == CV_8UC1);
    std::vector<double> grays;
    std::vector<double> byGray;
    std::vector<double> byInk;
    if (inOutInfo.itemPos.size() != inOutInfo.itemText.size() ||
        ! qvChoiceOptionEstimates(grays, byInk, gray, inOutInfo.itemPos))
        return false;
    qvChoiceProbabilitiesByGray(byGray, grays);

    inOutInfo.answer.clear();
    inOutInfo.itemProb.clear();
    inOutInfo.confidence = 1;
    bool agreed = true;
    for (std::size_t i = 0; i < inOutInfo.itemPos.size(); ++i) {
        const double probability = kGrayEstimateWeight * byGray[i] + kInkEstimateWeight * byInk[i];
        agreed = agreed && (byGray[i] >= kFilled) == (byInk[i] >= kFilled);
        inOutInfo.itemProb.push_back(probability);
        inOutInfo.confidence = std::min(inOutInfo.confidence, 2 * std::abs(probability - kFilled));
        if (probability >= kFilled)
            inOutInfo.answer += inOutInfo.itemText[i];
    }
    inOutInfo.unsure = inOutInfo.confidence < (agreed ? kMinConfidenceAgreed : kMinConfidenceDisputed) ||
                       inOutInfo.locationQuality * inOutInfo.confidence < kMinConfidenceTimesQuality ||
                       qvMayHideFaintMark(grays, scanKind) ||
                       (scanKind == QvScanKind::Bilevel && inOutInfo.answer.empty() && qvMayHideLostMark(grays));
    return true;
}

void qvChoiceQuestionsDiscern(std::vector<QvQuestionInfo>& questions, const cv::Mat& gray, QvScanKind scanKind) {
    for (QvQuestionInfo& question : questions) {
        if (qvIsChoice(question.type))
            qvChoiceQuestionDiscern(question, gray, scanKind);
    }
}
