#include "ocr/questions/comment_symbol.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <array>

#include "foundation/check.h"
#include "imaging/classifiers/model_files.h"
#include "imaging/image_helpers.h"
#include "ocr/grids/masks.h"
#include "ocr/questions/red_ink.h"
#include "platform/system.h"

namespace {

// By QV_COMMENT_SYMBOL_TYPE.
constexpr auto kSymbolTexts = std::to_array<std::wstring_view>({L"?", L"v", L"/", L"x", L"\\", L"vx"});

// Levels of the red-ink map: weak red is ink only near strong red.
constexpr int kStrongRed = 42;
constexpr int kWeakRed = 12;
constexpr double kFullRed = 255;
constexpr double kMaxGain = 4;

// Pixels.
const cv::Size kNeighbours(3, 3);
const cv::Size kStrongReach(9, 9);
constexpr int kMinSymbolLength = 10;

// Red ink belongs to a machine-read area when this much of the one or the other is shared.
constexpr double kMinShareOfSymbol = 0.4;
constexpr double kMinShareOfArea = 0.8;

constexpr double kSureFrom = 0.5;

LwcvClassifierSvm symbolClassifier(kSymbolTexts.size(), lwcvMakeGlyphFeature());

cv::Mat redAbovePaper(const cv::Mat& img) {
    cv::Mat smooth;
    cv::GaussianBlur(img, smooth, kNeighbours, 0);
    cv::Mat red;
    qvRedInkMap(smooth, red);
    cv::subtract(red, cv::mean(red), red);
    return red;
}

std::vector<cv::Rect> findCandidates(const cv::Mat& red) {
    cv::Mat nearStrong = qvMaskAbove(red, kStrongRed);
    qvDilateMask(nearStrong, kStrongReach);
    return qvFindStrokes(nearStrong & qvMaskAbove(red, kWeakRed), cv::Mat::ones(kNeighbours, CV_8U), kMinSymbolLength);
}

bool belongsTo(const cv::Rect2d& symbol, const QvQuestionInfo& question) {
    return question.type != QV_QUESTION_SUBJECTIVE && std::ranges::any_of(question.pos, [&](cv::Rect2d area) {
               const double shared = (symbol & area).area();
               return shared > 0 &&
                      (shared >= kMinShareOfSymbol * symbol.area() || shared >= kMinShareOfArea * area.area());
           });
}

cv::Mat atFullStrength(const cv::Mat& red) {
    cv::Mat smooth;
    cv::blur(red, smooth, kNeighbours, {-1, -1}, cv::BORDER_DEFAULT | cv::BORDER_ISOLATED);
    double peak = 0;
    cv::minMaxLoc(smooth, nullptr, &peak);
    return peak > 0 ? red * std::min(kFullRed / peak, kMaxGain) : red;
}

}  // namespace

bool qvCommentSymbolInit() {
    return qvLoadSvmModel(symbolClassifier, qvGetModuleFolder() + L"comment_symbol.xml", L"钩叉批改符号");
}

bool qvCommentSymbolClassify(QvCommentSymbol& symbol, const cv::Mat& gray) {
    QV_ASSERT(! gray.empty() && gray.type() == CV_8UC1);
    std::vector<LwcvClassResult> results;
    if (! symbolClassifier.predict(results, atFullStrength(gray)))
        return false;
    if (results.size() != 1)
        return false;
    symbol.type = static_cast<QV_COMMENT_SYMBOL_TYPE>(results[0].classIndex);
    // A class that the model should not know keeps the text that the symbol had.
    if (const auto index = static_cast<size_t>(results[0].classIndex); index < kSymbolTexts.size())
        symbol.text = kSymbolTexts[index];
    symbol.probability = results[0].score;
    symbol.unsure = symbol.probability < kSureFrom;
    return true;
}

bool qvCommentSymbolDiscern(std::vector<QvCommentSymbol>& symbols, const cv::Mat& img, const QvPaperInfo& paper) {
    QV_ASSERT(! img.empty() && img.type() == CV_8UC3);
    symbols.clear();
    if (! symbolClassifier.isReady())
        return false;
    // A grey or 1-bit scan's page: a blur keeps it grey, red leads in no pixel of it, and no symbol can be found there.
    if (lwcvIsGreyAllOver(img))
        return true;
    const cv::Mat red = redAbovePaper(img);
    for (const cv::Rect& candidate : findCandidates(red)) {
        if (std::ranges::any_of(paper.questions, [&](const auto& question) { return belongsTo(candidate, question); }))
            continue;
        QvCommentSymbol symbol;
        symbol.pos = candidate;
        if (qvCommentSymbolClassify(symbol, red(candidate)))
            symbols.push_back(symbol);
    }
    return true;
}
