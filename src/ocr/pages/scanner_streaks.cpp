#include "ocr/pages/scanner_streaks.h"

#include <opencv2/core.hpp>

#include <algorithm>
#include <array>
#include <cmath>

#include "foundation/check.h"
#include "imaging/image_helpers.h"
#include "ocr/pages/pages_join.h"
#include "ocr/questions/choice_question.h"

namespace {

// Pixels sideways for each along: a page turned further than this (some 11 degrees) is not read anyway.
constexpr double kMaxSlope = 0.2;
// A rule that the model has printed there lies within a few pixels of the sheet's line and is dark along nearly as
// much of it; the sides of a column of options, which a streak may run along, are dark along half of it or less.
constexpr int kModelSlack = 2;
constexpr double kRuleShareOfLine = 0.8;
// Pixels beyond a lifted shadow's band within which what is left along its edge may look like a streak.
constexpr int kShadowEdge = 2;

struct Direction {
    bool down;
    double slope;
};

// Where the scan's columns and rows run on an upright page cut out of it: the directions that `map` takes them to.
std::array<Direction, 2> scanAxesOn(const cv::Mat& map) {
    std::array<Direction, 2> directions{};
    for (int axis = 0; axis < 2; ++axis) {
        const double x = map.at<double>(0, 1 - axis);
        const double y = map.at<double>(1, 1 - axis);
        const bool down = std::abs(y) >= std::abs(x);
        directions[axis] = {down, down ? x / y : y / x};
    }
    return directions;
}

// The part of the sheet's page `i` in the joined image that the model's page covers, from their common corner; empty
// where they do not begin at one.
cv::Rect sharedPart(const cv::Mat& gray, const QvPaperInfo& paper, const QvPaperInfo& model, std::size_t i) {
    const std::vector<cv::Mat>& modelPages = model.modelPages.pageGrayImgs;
    if (i >= modelPages.size() || i >= model.pagePos.size() || model.pagePos[i].tl() != paper.pagePos[i].tl())
        return {};
    const cv::Rect& place = paper.pagePos[i];
    const cv::Rect part = cv::Rect(place.tl(), cv::Size(std::min(place.width, modelPages[i].cols),
                                                        std::min(place.height, modelPages[i].rows))) &
                          cv::Rect({}, gray.size());
    return part.tl() == place.tl() ? part : cv::Rect();
}

// Calls `visit` with the index of each page of the sheet that the model has a page for, that page's part of `gray`
// and the model's page there.
template <typename Visit>
void forEachSharedPage(const cv::Mat& gray, const QvPaperInfo& paper, const QvPaperInfo& model, Visit visit) {
    for (std::size_t i = 0; i < paper.pages.size() && i < paper.pagePos.size(); ++i) {
        if (const cv::Rect page = sharedPart(gray, paper, model, i); ! page.empty())
            visit(i, page, model.modelPages.pageGrayImgs[i](cv::Rect({}, page.size())));
    }
}

// Where the streak begins, within a few pixels of a shadow of its page that runs its way.
bool liesInAShadow(const LwcvStreak& streak, const cv::Rect& page, const std::vector<QvPageShadow>& shadows) {
    return std::ranges::any_of(shadows, [&](const QvPageShadow& shadow) {
        const LwcvShadow& band = shadow.shadow;
        return shadow.page == page && band.down == streak.down && streak.last >= band.first - kShadowEdge &&
               streak.first < band.first + static_cast<int>(band.lift.size()) + kShadowEdge;
    });
}

}  // namespace

std::vector<QvPageStreak> qvStreaksOffTheModel(const cv::Mat& gray, const QvPaperInfo& paper, const QvPaperInfo& model,
                                               const std::vector<QvPageShadow>& shadows) {
    std::vector<QvPageStreak> streaks;
    forEachSharedPage(gray, paper, model, [&](std::size_t i, const cv::Rect& page, const cv::Mat& onModel) {
        const cv::Mat map = lwcvUprightTransform(paper.pages[i].position, paper.pagePos[i].size());
        for (const Direction& direction : scanAxesOn(map)) {
            if (! std::isfinite(direction.slope) || std::abs(direction.slope) > kMaxSlope)
                continue;
            const std::vector<LwcvStreak> found = lwcvFindStreaks(gray(page), direction.down, direction.slope);
            if (found.empty())
                continue;
            const std::vector<double> onSheet = lwcvDarkSharesAlong(gray(page), found, 0);
            const std::vector<double> printed = lwcvDarkSharesAlong(onModel, found, kModelSlack);
            for (std::size_t k = 0; k < found.size(); ++k) {
                if (printed[k] < kRuleShareOfLine * onSheet[k] && ! liesInAShadow(found[k], page, shadows))
                    streaks.push_back({page, found[k], onModel});
            }
        }
    });
    return streaks;
}

void qvWipeStreaks(cv::Mat& image, const std::vector<QvPageStreak>& streaks, LwcvStreakFill fill) {
    for (const QvPageStreak& streak : streaks) {
        cv::Mat page = image(streak.page);
        lwcvWipeStreak(page, streak.streak, streak.printed, fill);
    }
}

void qvDoubtChoicesUnderStreaks(std::vector<QvQuestionInfo>& questions, const cv::Mat& gray, const cv::Mat& hidden,
                                QvScanKind scanKind) {
    QV_ASSERT(gray.type() == CV_8UC1 && hidden.type() == CV_8UC1 && gray.size() == hidden.size());
    const cv::Rect image({}, gray.size());
    const auto crossed = [&](const cv::Rect& option) {
        const cv::Rect inside = option & image;
        return ! inside.empty() && cv::norm(gray(inside), hidden(inside), cv::NORM_INF) > 0;
    };
    for (QvQuestionInfo& question : questions) {
        if (! qvIsChoice(question.type) || question.unsure || ! std::ranges::any_of(question.itemPos, crossed))
            continue;
        QvQuestionInfo asHidden = question;
        if (qvChoiceQuestionDiscern(asHidden, hidden, scanKind) && asHidden.answer != question.answer)
            question.unsure = true;
    }
}

std::vector<QvPageShadow> qvShadowsOffTheModel(const cv::Mat& gray, const QvPaperInfo& paper, const QvPaperInfo& model,
                                               cv::Size scan) {
    const QvJoinedOnScan onTheScan(paper, scan);
    std::vector<QvPageShadow> shadows;
    forEachSharedPage(gray, paper, model, [&](std::size_t, const cv::Rect& page, const cv::Mat& onModel) {
        const cv::Rect seen = onTheScan.partOnTheScan(page) - page.tl();
        if (seen.empty())
            return;
        for (LwcvShadow& shadow : lwcvFindShadows(gray(page), seen)) {
            if (lwcvIsLightAlong(onModel, shadow))
                shadows.push_back({page, std::move(shadow)});
        }
    });
    return shadows;
}

void qvLiftShadows(cv::Mat& image, const std::vector<QvPageShadow>& shadows) {
    for (const QvPageShadow& shadow : shadows) {
        cv::Mat page = image(shadow.page);
        lwcvLiftShadow(page, shadow.shadow);
    }
}
