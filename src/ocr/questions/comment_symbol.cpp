#include "ocr/questions/comment_symbol.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <array>
#include <climits>

#include "foundation/check.h"
#include "imaging/classifiers/model_files.h"
#include "ocr/grids/masks.h"
#include "ocr/questions/red_ink.h"
#include "platform/system.h"
#include "platform/vector_clones.h"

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

// Whether every pixel is a grey, blue, green and red alike, as on the joined page of a grey or 1-bit scan: a blur keeps
// it grey, red leads in no pixel of it, and no symbol can be found there. Each byte of a pixel but its last equals the
// next; taken a block of pixels at a time against a fixed mask of those bytes, the compiler may compare many at once,
// which matters on a grey page, where every pixel is looked at.
constexpr int kBlockPixels = 16;
constexpr int kBlockBytes = 3 * kBlockPixels;

constexpr std::array<uchar, kBlockBytes> kButLastOfPixel = [] {
    std::array<uchar, kBlockBytes> mask{};
    for (int i = 0; i < kBlockBytes; ++i)
        mask[i] = i % 3 == 2 ? 0 : UCHAR_MAX;
    return mask;
}();

LW_VECTOR_CLONES bool isGreyAllOver(const cv::Mat& bgr) {
    const int bytes = bgr.cols * 3;
    for (int y = 0; y < bgr.rows; ++y) {
        const uchar* row = bgr.ptr<uchar>(y);
        uchar differs = 0;
        int x = 0;
        // The next byte of a block's last pixel lies past the block, so the last block ends a byte short of the row.
        for (; x + kBlockBytes < bytes; x += kBlockBytes) {
            for (int i = 0; i < kBlockBytes; ++i)
                differs |= static_cast<uchar>((row[x + i] ^ row[x + i + 1]) & kButLastOfPixel[i]);
        }
        for (; x < bytes; x += 3)
            differs |= static_cast<uchar>((row[x] ^ row[x + 1]) | (row[x + 1] ^ row[x + 2]));
        if (differs != 0)
            return false;
    }
    return true;
}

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
    if (isGreyAllOver(img))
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
