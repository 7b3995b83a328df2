#include "ocr/identity/handwritten_numeral_box.h"

#include <opencv2/core.hpp>

#include <algorithm>
#include <functional>
#include <vector>

#include "foundation/check.h"
#include "foundation/log.h"
#include "imaging/classifiers/model_files.h"
#include "imaging/image_helpers.h"
#include "ocr/grids/box_grid.h"
#include "ocr/grids/inked_over.h"
#include "ocr/grids/rects.h"
#include "platform/system.h"

namespace {

enum Output { kDoubt, kContent, kOutputs };

constexpr int kCleanClass = 0;
constexpr std::wstring_view kContents = L"0123456789 ";  // by class; any other class is unreadable
constexpr wchar_t kUnreadable = L'?';
constexpr int kMeanGray = 200;

constexpr double kFullLineScore = 120;  // grey levels of contrast
constexpr double kMinLocationQuality = 0.05;
constexpr double kSureFrom = 0.5;

// Search ranges in pixels, and their pull towards the expected value.
constexpr QvSearchRange kModelEdge = QvSearchRange::around(0, 20, -0.5);
constexpr QvSearchRange kModelSize = QvSearchRange::around(0, 10, -1.0);
constexpr QvSearchRange kModelCell = QvSearchRange::around(0, 5);
constexpr QvSearchRange kDrawnStart = {-3, 20, 2, -0.005};
constexpr QvSearchRange kDrawnEnd = {-20, 3, -2, -0.005};
constexpr QvSearchRange kDrawnSize = {-40, 6, -4, 0};
constexpr QvSearchRange kAnyCell = {10, 100, 50, 0};

// A cell that the scan's edge or a fold has cut off is no empty cell: where the ruling above or below a cell all but
// vanishes while another cell shows both of its lines clearly, the number is unsure. A row ruled so faintly that no
// cell shows its lines is read as before.
constexpr int kRuleReach = 4;               // pixels that a line may lie off the grid found
constexpr double kRuleEndShare = 0.15;      // of a cell's width at each end, where the lines across lie
constexpr double kMinRuleContrast = 24;     // grey levels below the paper, of the clearest cell's lines
constexpr double kMinCellRuleShare = 0.25;  // of the clearest cell's

LwcvClassifierCaffe cellClassifier;

QvBlocksSearchAxis nearModel(int start, int length, const QvBlocksAxis& cells) {
    return {.start = kModelEdge.from(start),
            .end = kModelEdge.from(start + length),
            .size = kModelSize.from(length),
            .itemSize = kModelCell.from(cells.size),
            .number = QvSearchRange::exactly(cells.number)};
}

QvBlocksSearchAxis insideDrawn(int start, int length, int cells) {
    return {.start = kDrawnStart.from(start),
            .end = kDrawnEnd.from(start + length),
            .size = kDrawnSize.from(length),
            .itemSize = kAnyCell,
            .number = QvSearchRange::exactly(cells)};
}

void takeLocation(QvHandwrittenNumberInfo& info, QvBlocksParam grid) {
    info.pos = {grid.x.start, grid.y.start, grid.x.length(), grid.y.length()};
    info.locationQuality = std::min({grid.x.score, grid.y.score, kFullLineScore}) / kFullLineScore;
    info.locationDoubt = info.locationQuality < kMinLocationQuality;

    // The cells lie inside the lines.
    for (QvBlocksAxis* axis : {&grid.x, &grid.y}) {
        ++axis->start;
        --axis->end;
    }
    grid.y.size -= 2;
    qvBlocksParamToRectList(info.itemPos, grid);
}

// The median level of the cells: their paper, since ink fills less of them.
int paperOf(const std::vector<cv::Rect>& cells, const cv::Mat& gray) {
    LwcvHistogram counts{};
    for (const cv::Rect& cell : cells)
        std::ranges::transform(counts, lwcvHistogram(gray(qvClipRect(cell, gray.size()))), counts.begin(), std::plus());
    return lwcvMedianLevel(counts);
}

// How much darker than `paper` the darkest row within kRuleReach of `y` is, on average over the middle of the cell.
double ruleContrast(const cv::Mat& gray, const cv::Rect& cell, int y, int paper) {
    const int end = cvRound(cell.width * kRuleEndShare);
    const cv::Rect reach =
        qvClipRect({cell.x + end, y - kRuleReach, cell.width - 2 * end, 2 * kRuleReach + 1}, gray.size());
    if (reach.empty())
        return 0;
    cv::Mat1f means;
    cv::reduce(gray(reach), means, 1, cv::REDUCE_AVG, CV_32F);
    double darkest = 0;
    cv::minMaxLoc(means, &darkest);
    return paper - darkest;
}

bool hasCellCutOff(const std::vector<cv::Rect>& cells, const cv::Mat& gray) {
    const int paper = paperOf(cells, gray);
    std::vector<double> contrasts;  // of the fainter of each cell's lines, above and below it
    for (const cv::Rect& cell : cells)
        contrasts.push_back(
            std::min(ruleContrast(gray, cell, cell.y - 1, paper), ruleContrast(gray, cell, cell.br().y, paper)));
    if (contrasts.empty())
        return false;
    const auto [faintest, clearest] = std::ranges::minmax(contrasts);
    return clearest >= kMinRuleContrast && faintest < kMinCellRuleShare * clearest;
}

bool readCells(QvHandwrittenNumberInfo& info, const cv::Mat& gray) {
    const LwMutexLocker locker(lwCaffeForwardLock);
    for (const cv::Rect& cell : info.itemPos) {
        const cv::Rect visible = qvClipRect(cell, gray.size());
        if (visible.empty()) {
            qvLog(L"错误：手写数字识别方块位置越界错误");
            return false;
        }
        // What the network makes of a cell blacked out or shaded in is arbitrary: as often as not a sure digit.
        if (qvIsInkedOver(gray(visible))) {
            qvLog(L"手写数字方块被涂满，留待人工判读");
            info.number += kUnreadable;
            info.unsure = true;
            continue;
        }
        if (! qvHandwrittenCellRead(info, gray(visible))) {
            qvLog(L"错误：手写数字识别发生严重错误");
            return false;
        }
    }
    return true;
}

}  // namespace

bool qvHandwrittenNumeralBoxInit() {
    const cv::Mat1b mean(1, 1, kMeanGray);
    return qvLoadCaffeModel(cellClassifier, qvGetModuleFolder() + L"handwritten_numberal", mean, L"手写数字");
}

bool qvHandwrittenCellRead(QvHandwrittenNumberInfo& info, const cv::Mat& cell) {
    std::vector<LwcvClassResult> results;
    if (! cellClassifier.predict(results, cell) || results.size() < kOutputs)
        return false;
    const auto content = static_cast<size_t>(results[kContent].classIndex);
    const bool readable = content < kContents.size();
    info.number += readable ? kContents[content] : kUnreadable;
    info.unsure = info.unsure || ! readable || results[kDoubt].classIndex != kCleanClass;
    info.confidence *= results[kContent].score;
    return true;
}

bool qvHandwrittenNumeralBoxRead(QvHandwrittenNumberInfo& info, const cv::Mat& gray, const QvBlocksSearchParam& param) {
    QV_ASSERT(! gray.empty() && gray.channels() == 1);
    QvBlocksParam grid;
    if (! qvFindBoxGrid(grid, gray, param, QV_LINE_FILTER_FINE) || (grid.x.number != 1 && grid.y.number != 1))
        return false;
    takeLocation(info, grid);

    info.number.clear();
    info.confidence = 1;
    info.unsure = false;
    if (! readCells(info, gray)) {
        info.unsure = true;
        return false;
    }
    if (info.itemPos.size() > 1 && hasCellCutOff(info.itemPos, gray)) {
        qvLog(L"手写数字方块边线残缺，留待人工判读");
        info.unsure = true;
    }
    info.number.erase(info.number.find_last_not_of(L' ') + 1);
    if (info.number.empty())
        info.number = kUnreadable;
    info.unsure = info.unsure || info.confidence < kSureFrom;
    return true;
}

bool qvHandwrittenNumeralBoxDiscern(const QvHandwrittenNumberInfo& model, QvHandwrittenNumberInfo& info,
                                    const cv::Mat& gray) {
    QV_ASSERT(! gray.empty() && gray.channels() == 1);
    // The model paper comes from the network.
    if (model.itemPos.empty() || ! qvIsPlausibleRect(model.pos) ||
        ! std::ranges::all_of(model.itemPos, qvIsPlausibleRect))
        return false;
    QvBlocksParam cells;
    QV_BLOCK_ORDER order{};
    qvRectsToBlocksParam({model.itemPos}, cells, order);
    const cv::Rect& pos = model.pos;
    return qvHandwrittenNumeralBoxRead(info, gray,
                                       {nearModel(pos.x, pos.width, cells.x), nearModel(pos.y, pos.height, cells.y)});
}

bool qvHandwrittenNumeralBoxDiscernInRect(QvHandwrittenNumberInfo& info, const cv::Mat& gray, const cv::Rect& rect,
                                          int direction, int gridNum) {
    QV_ASSERT(! gray.empty() && gray.channels() == 1);
    QV_ASSERT(gridNum > 0);
    const cv::Size cells = direction == QV_BLOCK_ORDER_ROWS ? cv::Size(gridNum, 1) : cv::Size(1, gridNum);
    return qvHandwrittenNumeralBoxRead(
        info, gray, {insideDrawn(rect.x, rect.width, cells.width), insideDrawn(rect.y, rect.height, cells.height)});
}
