#include <algorithm>

#include "foundation/check.h"
#include "foundation/log.h"
#include "imaging/features/surf.h"
#include "ocr/gray_image.h"
#include "ocr/pages/page_corners.h"
#include "ocr/pages/page_fit.h"
#include "ocr/pages/pages_matcher.h"
#include "ocr/pages/quick_page_match.h"
#include "ocr/pages/surf_page_match.h"

namespace {

constexpr int kCheckLevel = 1;
constexpr std::size_t kTooFewKeypoints = 10;
constexpr int kFastestFirstLevel = 3;

void logLevel(int level, const std::vector<QvPageFeature>& pages) {
    if (pages.size() == 2)
        qvLogf(L"提取surf特征，速度级别: %d，正面特征点数: %d，反面特征点数: %d", level, pages[0].keypoints.size(),
               pages[1].keypoints.size());
    else
        qvLogf(L"提取surf特征，速度级别: %d，正面特征点数: %d", level, pages[0].keypoints.size());
}

bool appendLevel(QvModelPages& model, int level) {
    std::vector<QvPageFeature> pages(model.pageGrayImgs.size());
    for (std::size_t i = 0; i < pages.size(); ++i) {
        if (! (level == 0 ? qvPageMatcherMakePageFeature(model.pageGrayImgs[i], level, pages[i])
                          : qvPageMatcherThinPageFeature(model.surfFeatures.back()[i], level, pages[i]))) {
            qvLogf(L"提取surf特征出错，速度级别: %d", level);
            return false;
        }
    }
    logLevel(level, pages);
    model.surfFeatures.push_back(std::move(pages));
    return true;
}

// Print too faint for the quick matcher's corners, such as a form's printed in a pale colour, still gives the page fit
// corners at a lower contrast. Any other form keeps to the quick matcher's.
void makeFaintFeatures(QvModelPages& model) {
    if (std::ranges::none_of(model.pageGrayImgs, qvCornersMissThePrint))
        return;
    for (const cv::Mat& page : model.pageGrayImgs) {
        QvPageFeature& feature = model.faintFeatures.emplace_back(
            qvTurnedPageFeature(qvFindPageCorners(page, 1, kQvFaintCornerContrast), 0));
        if (feature.keypoints.size() < kTooFewKeypoints) {
            model.faintFeatures.clear();
            return;
        }
        qvNoteDistinctCorners(feature);
    }
}

}  // namespace

bool qvPageMatcherCheckModelPage(const cv::Mat& pageImg) {
    const LwcvIntegralImage image(qvRequireGray(pageImg, __func__));
    return lwcvSurfDetect(image, kSpeedLevelThresholds[kCheckLevel]).size() > kTooFewKeypoints;
}

int qvFirstSpeedLevel(const QvModelPages& model) {
    return std::min(static_cast<int>(model.surfFeatures.size()) - 1, kFastestFirstLevel);
}

bool qvPageMatcherMakeModelPages(QvModelPages& modelPages, const std::vector<cv::Mat>& pageImgs) {
    QV_ASSERT(pageImgs.size() == 1 || pageImgs.size() == 2);
    QvModelPages built;
    for (const cv::Mat& page : pageImgs)
        built.pageGrayImgs.push_back(qvRequireGray(page, __func__));
    int levels = 0;
    while (levels <= kFastestLevel && appendLevel(built, levels))
        ++levels;
    built.history.with([&](QvMatchHistory& history) { history.speedLevel = qvFirstSpeedLevel(built); });
    qvQuickMakeModelFeatures(built.quickFeatures, built.pageGrayImgs);
    std::ranges::for_each(built.quickFeatures, qvNoteDistinctCorners);
    makeFaintFeatures(built);
    modelPages = std::move(built);
    return levels > 0;
}
