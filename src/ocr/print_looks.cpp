#include "ocr/print_looks.h"

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <climits>
#include <cmath>

#include "imaging/masked_sums.h"
#include "ocr/model_marks.h"
#include "platform/vector_clones.h"

int qvDarkestInkOf(const LwcvHistogram& counts, std::size_t total, int floor) {
    const int white = qvPaperWhite(counts, total);
    const double threshold = std::max(kQvInkShareOfWhite * white, (white + floor) / 2.0);
    return std::min(cvFloor(threshold - 1), UCHAR_MAX);
}

LwcvHistogram qvLevelsWhere(const cv::Mat& gray, const cv::Mat1b& mask) {
    LwcvHistogram counts{};
    for (int y = 0; y < gray.rows; ++y) {
        const uchar* row = gray.ptr<uchar>(y);
        const uchar* set = mask[y];
        for (int x = 0; x < gray.cols; ++x)
            counts[row[x]] += set[x] != 0 ? 1 : 0;
    }
    return counts;
}

std::vector<cv::Rect> qvJoinedInkBoxes(const cv::Mat1b& ink, cv::Size joining) {
    cv::Mat1b joined;
    cv::dilate(ink, joined, cv::getStructuringElement(cv::MORPH_RECT, joining));
    cv::Mat labels;
    cv::Mat stats;
    cv::Mat centroids;
    const int count = cv::connectedComponentsWithStats(joined, labels, stats, centroids, 8);
    std::vector<cv::Rect> boxes;
    for (int c = 1; c < count; ++c) {
        boxes.emplace_back(stats.at<int>(c, cv::CC_STAT_LEFT), stats.at<int>(c, cv::CC_STAT_TOP),
                           stats.at<int>(c, cv::CC_STAT_WIDTH), stats.at<int>(c, cv::CC_STAT_HEIGHT));
    }
    return boxes;
}

bool qvIsANumbersBox(const cv::Rect& box, const cv::Mat1b& ink) {
    const bool cutOff = box.x == 0 || box.y == 0 || box.br().x == ink.cols || box.br().y == ink.rows;
    return ! cutOff && box.width <= kQvMaxNumberWidth && box.height <= kQvMaxNumberHeight;
}

cv::Rect qvOptionsBounds(const std::vector<cv::Rect>& options) {
    cv::Rect bounds;
    for (const cv::Rect& item : options)
        bounds |= item;
    return bounds;
}

namespace {

LW_VECTOR_CLONES QvPrintSums sumsOf(const cv::Mat& gray, const cv::Mat1b& pencilFree) {
    QvPrintSums sums;
    for (int y = 0; y < gray.rows; ++y) {
        const uchar* row = gray.ptr<uchar>(y);
        const uchar* free = pencilFree.ptr<uchar>(y);
        int rowCount = 0;
        int rowSum = 0;
        int rowSquares = 0;
        for (int x = 0; x < gray.cols; ++x) {
            const int v = row[x] & free[x];
            rowCount += free[x] & 1;
            rowSum += v;
            rowSquares += v * v;
        }
        sums.count += rowCount;
        sums.model += rowSum;
        sums.modelSquares += rowSquares;
    }
    return sums;
}

}  // namespace

QvPrintLook qvPrintLookOf(const cv::Mat& gray, const cv::Mat1b& pencilFree, int floor) {
    cv::Mat raised;
    if (floor > 0)
        cv::max(gray, floor, raised);
    else
        raised = gray;
    return {raised, sumsOf(raised, pencilFree)};
}

double qvPrintCorrelation(const QvPrintLook& print, const cv::Mat1b& pencilFree, const cv::Mat& sheet, int sheetFloor) {
    const LwcvMaskedSums sums = lwcvMaskedSums(sheet, print.gray, pencilFree, static_cast<uchar>(sheetFloor));
    const QvPrintSums& model = print.sums;
    const auto n = static_cast<double>(model.count);
    const double modelSpread =
        n * static_cast<double>(model.modelSquares) - static_cast<double>(model.model * model.model);
    const double sheetSpread = n * static_cast<double>(sums.squares) - static_cast<double>(sums.levels * sums.levels);
    if (modelSpread <= 0 || sheetSpread <= 0)
        return 0;
    return (n * static_cast<double>(sums.products) -
            static_cast<double>(model.model) * static_cast<double>(sums.levels)) /
           std::sqrt(modelSpread * sheetSpread);
}
