#include "ocr/answer_area_print.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <optional>

#include "foundation/check.h"
#include "foundation/log.h"
#include "ocr/grids/rects.h"
#include "ocr/model_marks.h"

namespace {

// Sizes are pixels of the joined page image, 100 to the inch.
constexpr int kFrameInset = 5;  // past the frame's line and its blur, inside the area
constexpr int kInkBelow = 160;  // grey level of the model's print
constexpr int kLeastInkOfALine = 2;
constexpr int kMostLineHeight = 24;  // a line of print; a pupil's writing below it is left out
constexpr int kLeastLineWidth = 20;
constexpr int kLeastLineHeight = 5;
constexpr int kLineMargin = 2;
// As far as a sheet's print may lie from the model's where every page was fitted, turned or printed again.
constexpr int kLineReach = 4;
// Spreads a 1-bit scan's broken print and dots over the strokes they came from, as it does the model's.
constexpr double kSoftening = 1.0;
// Of the normalised correlation. The model's own sheets, grey, 1-bit or dotted, at 100 or 200 dpi, show their areas'
// first lines at 0.17 and above, most at 0.9, but where a page that no fit settled lies where the other page carried
// it, a little off; pages of other forms taken for the model's, where its areas lay over another grid, another
// form's areas or bare paper, at 0.11 and below.
constexpr double kLeastLikeness = 0.15;

int inkOfRow(const cv::Mat& gray, int y) {
    const uchar* row = gray.ptr(y);
    return static_cast<int>(std::count_if(row, row + gray.cols, [](uchar level) { return level < kInkBelow; }));
}

// The first line printed inside `area` of the model's page, with a margin; none where it prints nothing there.
std::optional<cv::Rect> firstLineIn(const cv::Mat& page, const cv::Rect& area) {
    const cv::Rect inside = qvClipRect(qvGrowRect(area, -kFrameInset), page.size());
    if (inside.width < kLeastLineWidth || inside.height < kLeastLineHeight)
        return std::nullopt;
    const cv::Mat in = page(inside);
    // A line begins at a row of ink and ends at the first row of none.
    int top = 0;
    while (top < in.rows && inkOfRow(in, top) < kLeastInkOfALine)
        ++top;
    int bottom = top;
    while (bottom < in.rows && bottom - top < kMostLineHeight && inkOfRow(in, bottom) > 0)
        ++bottom;
    if (bottom == top)
        return std::nullopt;
    cv::Mat ink;
    cv::compare(in.rowRange(top, bottom), kInkBelow, ink, cv::CMP_LT);
    const cv::Rect line = cv::boundingRect(ink) + cv::Point(inside.x, inside.y + top);
    if (line.width < kLeastLineWidth || line.height < kLeastLineHeight)
        return std::nullopt;
    return qvClipRect(qvGrowRect(line, kLineMargin), page.size());
}

// The best normalised correlation of the model's line with the sheet's print within kLineReach of its place; 0 where
// the sheet shows nothing there at all.
double likeness(const cv::Mat& modelLine, const cv::Mat& sheetAround) {
    cv::Mat model;
    cv::Mat sheet;
    cv::GaussianBlur(modelLine, model, {0, 0}, kSoftening);
    cv::GaussianBlur(sheetAround, sheet, {0, 0}, kSoftening);
    double least = 0;
    double most = 0;
    cv::minMaxLoc(sheet, &least, &most);
    if (least == most)
        return 0;
    cv::Mat result;
    cv::matchTemplate(sheet, model, result, cv::TM_CCOEFF_NORMED);
    double best = 0;
    cv::minMaxLoc(result, nullptr, &best);
    return best;
}

// Whether the sheet shows the first line of the model's area; none where nothing tells.
std::optional<bool> showsTheModelsLine(const QvQuestionInfo& located, const QvQuestionInfo& onModel,
                                       const cv::Mat& gray, const QvPaperInfo& model) {
    if (onModel.pos.empty() || located.pos.size() != onModel.pos.size())
        return std::nullopt;
    const std::optional<QvOptionsOnPage> on = qvOptionsOnModelPage({onModel.pos.front()}, model);
    if (! on || static_cast<std::size_t>(on->page) >= model.modelPages.pageGrayImgs.size())
        return std::nullopt;
    const cv::Mat& page = model.modelPages.pageGrayImgs[on->page];
    const cv::Rect& area = on->options.front();
    const std::optional<cv::Rect> line = firstLineIn(page, area);
    if (! line)
        return std::nullopt;
    const cv::Point toSheet = located.pos.front().tl() - area.tl();
    const cv::Rect around = qvClipRect(qvGrowRect(*line + toSheet, kLineReach), gray.size());
    if (around.width < line->width || around.height < line->height)
        return std::nullopt;
    return likeness(page(*line), gray(around)) >= kLeastLikeness;
}

}  // namespace

std::optional<std::size_t> qvDoubtAnswerAreasOffModelPrint(std::vector<QvQuestionInfo>& located, const cv::Mat& gray,
                                                           const QvPaperInfo& model) {
    QV_ASSERT(! gray.empty() && gray.type() == CV_8UC1);
    // The sheet's questions may come in another order than the model's, its areas in theirs.
    std::vector<const QvQuestionInfo*> areasOnModel;
    for (const QvQuestionInfo& question : model.questions) {
        if (question.type == QV_QUESTION_SUBJECTIVE)
            areasOnModel.push_back(&question);
    }
    std::vector<std::size_t> areas;
    std::optional<std::size_t> unlike;
    for (std::size_t i = 0; i < located.size() && areas.size() < areasOnModel.size(); ++i) {
        if (located[i].type != QV_QUESTION_SUBJECTIVE)
            continue;
        if (! unlike && ! showsTheModelsLine(located[i], *areasOnModel[areas.size()], gray, model).value_or(true))
            unlike = i;
        areas.push_back(i);
    }
    if (! unlike)
        return std::nullopt;
    // Another form's areas may begin with a number and prompt where the model's do, alike enough; one area that
    // shows another print than the model's tells that none of them may be where the pupil wrote.
    qvLogf(L"第%d个答题区域不见标准试卷在此印刷的题目，答题区域位置均存疑",
           static_cast<int>(std::ranges::find(areas, *unlike) - areas.begin()) + 1);
    for (const std::size_t i : areas) {
        located[i].locationDoubt = true;
        located[i].locationQuality = 0;
    }
    return unlike;
}
