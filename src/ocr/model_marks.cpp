#include "ocr/model_marks.h"

#include <opencv2/core.hpp>

#include <algorithm>
#include <cstdint>

#include "ocr/grids/rects.h"

namespace {

constexpr double kWhiteRank = 0.95;

// A pupil's mark is filled in where its option's inside is darker than this share of the paper's white: inside an
// empty one, letter and all, the generated forms and the real one come to 0.65 and more, inside a mark to 0.5 at most.
constexpr double kFilledShareOfWhite = 0.6;

// Pixels of the joined page image inside an answer area's drawn edge that are taken for its frame, which is print,
// rather than for the pupil's working. Taken whole, the areas left a page of them alone no corner to tell a place by.
constexpr int kAreasFrame = 8;

// The places of the model's choice options, a question at a time: what its filled options are made of.
std::vector<int> choicePlaces(const QvPaperInfo& model) {
    std::vector<int> places;
    for (const QvQuestionInfo& question : model.questions) {
        if (! qvIsChoice(question.type))
            continue;
        places.push_back(static_cast<int>(question.itemPos.size()));
        for (const cv::Rect& item : question.itemPos)
            places.insert(places.end(), {item.x, item.y, item.width, item.height});
    }
    return places;
}

QvFilledOptionsByPage filledOptionsOf(const QvPaperInfo& model) {
    QvFilledOptionsByPage filled(model.modelPages.pageGrayImgs.size());
    for (const QvQuestionInfo& question : model.questions) {
        const std::optional<QvOptionsOnPage> on =
            qvIsChoice(question.type) ? qvOptionsOnModelPage(question.itemPos, model) : std::nullopt;
        if (! on)
            continue;
        const std::vector<bool> isFilled = qvFilledInOptions(model.modelPages.pageGrayImgs[on->page], on->options);
        for (std::size_t i = 0; i < on->options.size(); ++i) {
            if (isFilled[i])
                filled[on->page].push_back(on->options[i]);
        }
    }
    return filled;
}

}  // namespace

int qvPaperWhite(const LwcvHistogram& counts, std::size_t total) {
    return lwcvLevelAtRank(counts, static_cast<std::int64_t>(kWhiteRank * (static_cast<double>(total) - 1)));
}

cv::Rect qvAroundOptions(const std::vector<cv::Rect>& options) {
    cv::Rect bounds;
    for (const cv::Rect& item : options)
        bounds |= item;
    return qvGrowRect(bounds, kQvMarginAroundOptions);
}

std::vector<bool> qvFilledInOptions(const cv::Mat& page, const std::vector<cv::Rect>& options) {
    const cv::Rect around = qvAroundOptions(options) & cv::Rect({}, page.size());
    std::vector<bool> filled(options.size(), false);
    if (around.empty())
        return filled;
    const cv::Mat paper = page(around);
    const int white = qvPaperWhite(lwcvHistogram(paper), paper.total());
    for (std::size_t i = 0; i < options.size(); ++i) {
        const cv::Rect inside = (qvGrowRect(options[i], -kQvPencilInset) - around.tl()) & cv::Rect({}, paper.size());
        filled[i] = ! inside.empty() && cv::mean(paper(inside))[0] < kFilledShareOfWhite * white;
    }
    return filled;
}

std::optional<QvOptionsOnPage> qvOptionsOnModelPage(const std::vector<cv::Rect>& options, const QvPaperInfo& model) {
    const cv::Rect area = qvAroundOptions(options);
    int page = -1;
    if (options.empty() || ! qvFindOverlappingRect(area, model.pagePos, &page) ||
        page >= static_cast<int>(model.modelPages.pageGrayImgs.size()))
        return std::nullopt;
    QvOptionsOnPage on{page, {}};
    for (const cv::Rect& item : options)
        on.options.push_back(item - model.pagePos[page].tl());
    return on;
}

std::shared_ptr<const QvFilledOptionsByPage> qvModelFilledOptions(const QvPaperInfo& model) {
    return qvMadeOnce(model.modelPages.filledOptions, choicePlaces(model),
                      [&] { return std::make_shared<const QvFilledOptionsByPage>(filledOptionsOf(model)); });
}

QvFilledOptionsByPage qvModelWrittenAreas(const QvPaperInfo& model) {
    const std::size_t pages = model.modelPages.pageGrayImgs.size();
    QvFilledOptionsByPage written(pages);
    const std::shared_ptr<const QvFilledOptionsByPage> filled = qvModelFilledOptions(model);
    if (std::ranges::all_of(*filled, &std::vector<cv::Rect>::empty))
        return written;
    for (const QvQuestionInfo& question : model.questions) {
        for (const cv::Rect& area : question.type == QV_QUESTION_SUBJECTIVE ? question.pos : std::vector<cv::Rect>{}) {
            int page = -1;
            if (qvFindOverlappingRect(area, model.pagePos, &page) && page < static_cast<int>(pages))
                written[page].push_back(qvGrowRect(area - model.pagePos[page].tl(), -kAreasFrame));
        }
    }
    return written;
}
