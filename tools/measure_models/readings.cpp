#include "readings.h"

#include <opencv2/core.hpp>

#include <algorithm>

#include "foundation/text.h"
#include "ocr/grids/rects.h"
#include "ocr/identity/handwritten_numeral_box.h"
#include "ocr/identity/paper_number_box.h"
#include "ocr/questions/comment_symbol.h"
#include "ocr/questions/score_box.h"

namespace {

// A symbol's patch is set into a page, whose mean redness the reader subtracts.
constexpr int kPageMargin = 150;

// The pictures are cut as training cuts them, often with a side of their frame outside, where the reader cuts a box
// that it has found on its frame: they measure the network, not the reader's checks of a box.
Verdict readScore(const Sample& sample, QV_SCORE_BOX_TYPE type) {
    QvQuestionInfo question;
    qvScoreBoxRead(question, sample.image, type);
    const bool blank = question.answer.find_first_not_of(L'_') == std::wstring::npos;
    return {blank == sample.truth.empty() && question.score == lwLeadingDouble(sample.truth), question.unsure};
}

}  // namespace

Verdict readPaperNumber(const Sample& sample) {
    QvFillResult absent;
    QvPrintedNumberInfo printed;
    qvPaperNumberBoxRead(absent, printed, sample.image, static_cast<int>(sample.truth.size()));
    return {printed.number == lwUtf8ToWstring(sample.truth), printed.unsure};
}

Verdict readCell(const Sample& sample) {
    QvHandwrittenNumberInfo info;
    info.unsure = false;
    qvHandwrittenCellRead(info, sample.image);
    if (sample.truth == "?")
        return {info.unsure, info.unsure};
    return {info.number == (sample.truth.empty() ? L" " : lwUtf8ToWstring(sample.truth)), info.unsure};
}

Verdict readSingleScore(const Sample& sample) {
    return readScore(sample, QV_SCORE_BOX_SINGLE);
}

Verdict readDoubleScore(const Sample& sample) {
    return readScore(sample, QV_SCORE_BOX_DOUBLE);
}

// A question mark's dot or a stroke's stray end may be found as well; the largest symbol is the reading.
Verdict readSymbol(const Sample& sample) {
    const cv::Mat& patch = sample.image;
    cv::Mat page(qvGrowRect({{}, patch.size()}, kPageMargin).size(), CV_8UC3, cv::mean(patch.row(0)));
    patch.copyTo(page(cv::Rect({kPageMargin, kPageMargin}, patch.size())));
    std::vector<QvCommentSymbol> symbols;
    qvCommentSymbolDiscern(symbols, page, {});
    if (symbols.empty())
        return {};
    const auto& largest = std::ranges::max(symbols, {}, [](const auto& symbol) { return symbol.pos.area(); });
    return {largest.type == lwLeadingInt(sample.truth), largest.unsure};
}
