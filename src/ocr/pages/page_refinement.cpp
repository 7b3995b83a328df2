#include "ocr/pages/page_refinement.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <numbers>
#include <optional>
#include <utility>

#include "foundation/log.h"
#include "imaging/features/brief.h"
#include "imaging/image_helpers.h"
#include "ocr/grids/rects.h"
#include "ocr/model_marks.h"
#include "ocr/pages/angles.h"
#include "ocr/pages/page_fit.h"
#include "ocr/pages/page_geometry.h"
#include "ocr/pages/pages_matcher.h"
#include "ocr/pages/quick_page_match.h"

namespace {

// Pixels of the model page, 100 to the inch, at a page corner. The SURF matcher places a page by a similarity, one
// scale for both axes, so a later print run 3 % wider and 3 % shorter than the model's lies up to some 60 pixels off
// that place at its corners, and further where its matches lie mostly at one end; the fit, which stretches its start
// along each axis, settles it all the same.
constexpr double kMaxMove = 80;

// What the result is rounded to, so that fits that settled alike are equal.
constexpr double kPlaceStep = 1.0 / 64;
constexpr double kAngleStep = 1e-4;

// From the model page, origin at its top-left corner, to where the rectangle puts it.
QvAffine pageAffine(const cv::RotatedRect& rect, cv::Size model) {
    const double radians = rect.angle * std::numbers::pi / kHalfTurn;
    const double c = std::cos(radians);
    const double s = std::sin(radians);
    const double sx = rect.size.width / model.width;
    const double sy = rect.size.height / model.height;
    const double hx = model.width / 2.0;
    const double hy = model.height / 2.0;
    return {c * sx, -s * sy, rect.center.x - c * sx * hx + s * sy * hy,
            s * sx, c * sy,  rect.center.y - s * sx * hx - c * sy * hy};
}

double rounded(double value, double step) {
    return std::nearbyint(value / step) * step;
}

// The rectangle nearest to an affine map of the model page: its turn, and its scale along each of its own axes.
cv::RotatedRect rectOf(const QvAffine& a, cv::Size model) {
    const double radians = std::atan2(a(1, 0) - a(0, 1), a(0, 0) + a(1, 1));
    const double c = std::cos(radians);
    const double s = std::sin(radians);
    const double sx = c * a(0, 0) + s * a(1, 0);
    const double sy = -s * a(0, 1) + c * a(1, 1);
    const cv::Point2d center = qvApply(a, {model.width / 2.0, model.height / 2.0});
    return {cv::Point2f(static_cast<float>(rounded(center.x, kPlaceStep)),
                        static_cast<float>(rounded(center.y, kPlaceStep))),
            cv::Size2f(static_cast<float>(rounded(sx * model.width, kPlaceStep)),
                       static_cast<float>(rounded(sy * model.height, kPlaceStep))),
            static_cast<float>(rounded(qvNormalizedAngle(radians * kHalfTurn / std::numbers::pi), kAngleStep))};
}

// The model's corners that the fit holds a page against: as printed at the quick matcher's contrast or a fainter one,
// or as a 1-bit scan cut the print at a level.
enum class CornerKind { Quick, Faint, Cut };

// A model that is a pupil's sheet has corners on the options that the pupil filled in, which on another pupil's sheet
// lie elsewhere. By corner, whether it lies on one; none where nothing on the page is filled in.
std::vector<bool> cornersOn(const QvPageFeature& corners, const std::vector<cv::Rect>& filled) {
    std::vector<cv::Rect2f> marks;
    for (const cv::Rect& option : filled)
        marks.emplace_back(qvGrowRect(option, kQvPencilInset));
    std::vector<bool> on;
    for (const cv::KeyPoint& corner : corners.keypoints)
        on.push_back(std::ranges::any_of(marks, [&](const cv::Rect2f& mark) { return mark.contains(corner.pt); }));
    return on;
}

// What a pupil put on a page of a model that is a pupil's sheet, as places on that page: the options filled in, and
// the areas written in.
struct PupilsInk {
    const std::vector<cv::Rect>& marks;
    const std::vector<cv::Rect>& written;
};

// Both kinds by page; the marks as the model keeps them.
struct InkByPage {
    std::shared_ptr<const QvFilledOptionsByPage> marks;
    QvFilledOptionsByPage written;
};

PupilsInk inkOn(const InkByPage& ink, std::size_t page) {
    return {ink.marks->at(page), ink.written.at(page)};
}

// And by corner whether some of that ink lies within the patch that describes it, where none lies under it.
std::vector<QvMarkReach> reachOfInk(const QvPageFeature& corners, const PupilsInk& ink) {
    const std::vector<bool> on = cornersOn(corners, ink.marks);
    std::vector<cv::Rect2f> near(ink.written.begin(), ink.written.end());
    for (const cv::Rect& option : ink.marks)
        near.emplace_back(qvGrowRect(option, kBriefPatchSide / 2));
    std::vector<QvMarkReach> reach;
    for (std::size_t k = 0; k < on.size(); ++k) {
        const cv::Point2f corner = corners.keypoints[k].pt;
        const bool nearInk = std::ranges::any_of(near, [&](const cv::Rect2f& place) { return place.contains(corner); });
        reach.push_back(on[k] ? QvMarkReach::On : nearInk ? QvMarkReach::Near : QvMarkReach::Away);
    }
    return reach;
}

// What is made of a kind of corners for one placing of the marks is kept under the kind and the marks' places.
std::vector<int> keyedByMarks(std::vector<int> kind, const std::vector<cv::Rect>& filled) {
    for (const cv::Rect& option : filled)
        kind.insert(kind.end(), {option.x, option.y, option.width, option.height});
    return kind;
}

// The same for the places of both kinds of ink, the marks' count first.
std::vector<int> keyedByInk(std::vector<int> kind, const PupilsInk& ink) {
    kind.push_back(static_cast<int>(ink.marks.size()));
    return keyedByMarks(keyedByMarks(std::move(kind), ink.marks), ink.written);
}

// A page's corners of one kind, and where they lie from the pupil's ink: made once for each placing of it.
class MarkedCorners {
public:
    MarkedCorners(const QvModelPages& model, std::vector<int> kind, const QvPageFeature& corners, const PupilsInk& ink)
        : corners_(corners),
          marks_(ink.marks.empty() && ink.written.empty() ? nullptr : madeOnce(model, std::move(kind), corners, ink)) {}

    const QvPageFeature& corners() const { return corners_; }
    const std::vector<QvMarkReach>& marks() const { return marks_ ? *marks_ : kNone; }

private:
    static std::shared_ptr<const std::vector<QvMarkReach>> madeOnce(const QvModelPages& model, std::vector<int> key,
                                                                    const QvPageFeature& corners,
                                                                    const PupilsInk& ink) {
        return qvMadeOnce(model.cornersByMarks, keyedByInk(std::move(key), ink),
                          [&] { return std::make_shared<const std::vector<QvMarkReach>>(reachOfInk(corners, ink)); });
    }

    static inline const std::vector<QvMarkReach> kNone;
    const QvPageFeature& corners_;
    std::shared_ptr<const std::vector<QvMarkReach>> marks_;
};

std::vector<int> kindOf(CornerKind kind, std::size_t page, int level = 0) {
    return {static_cast<int>(kind), static_cast<int>(page), level};
}

// The same corners less those on the marks, made once for each placing of them; the corners as they are where nothing
// is filled in.
std::shared_ptr<const QvPageFeature> cornersOffMarks(const QvModelPages& model, std::vector<int> key,
                                                     std::shared_ptr<const QvPageFeature> corners,
                                                     const std::vector<cv::Rect>& filled) {
    if (filled.empty())
        return corners;
    return qvMadeOnce(model.cornersOffMarks, keyedByMarks(std::move(key), filled), [&] {
        const std::vector<bool> on = cornersOn(*corners, filled);
        auto off = std::make_shared<QvPageFeature>();
        for (int k = 0; k < static_cast<int>(on.size()); ++k) {
            if (! on[k]) {
                off->keypoints.push_back(corners->keypoints[k]);
                off->descriptors.push_back(corners->descriptors.row(k));
            }
        }
        return std::shared_ptr<const QvPageFeature>(std::move(off));
    });
}

struct Refined {
    cv::RotatedRect position;
    double agreeingShare;
    bool stretched;
};

std::optional<Refined> refined(const cv::RotatedRect& start, const MarkedCorners& model, cv::Size modelSize,
                               const QvFitView& view) {
    const QvAffine startInView = qvCompose(view.fromScan, pageAffine(start, modelSize));
    const std::optional<QvPageFit> settled =
        qvFitModelPage(model.corners(), view, startInView, modelSize, model.marks());
    if (! settled || qvLargestCornerMove(settled->map, startInView, modelSize) > kMaxMove)
        return std::nullopt;
    // Out of the model page's shape, the place is no print run of the form but another grid that the fit stretched
    // itself over, and joining would refuse it for its shape alone.
    const cv::RotatedRect place = rectOf(qvCompose(qvInverse(view.fromScan), settled->map), modelSize);
    if (QvPageScale(place.size, modelSize).isDistorted())
        return std::nullopt;
    return Refined{place, settled->agreeingShare, settled->stretched};
}

// Of the model page's corners: a scan that shows fewer at the quick matcher's contrast is soft, out of focus or
// smoothed, and its corners are looked for at a lower one too. A sharp scan, of the form or of another, shows as many
// or more, and there the lower contrast would find nothing more at the cost of every start that a fit is tried from.
constexpr double kSoftScanShare = 0.5;

bool looksSoft(const QvFitView& view, const QvPageFeature& model) {
    return static_cast<double>(view.points.size()) < kSoftScanShare * static_cast<double>(model.keypoints.size());
}

// The model's page as a 1-bit scan with `blackShare` of its pixels black would keep it: black below the level below
// which that share of its pixels lies, then softened as such a scan is before its corners are found. A scanner set
// light keeps only the darkest of a thin print, whose corners then differ from those of the print kept whole. The cut
// depends on the sheet through that level alone, so each level's is made once a model.
int cutLevelOf(const QvModelPages& model, std::size_t page, double blackShare) {
    const cv::Mat& gray = model.pageGrayImgs[page];
    const auto black = static_cast<std::int64_t>(blackShare * static_cast<double>(gray.total()));
    return lwcvLevelAtRank(lwcvHistogram(gray), black);
}

std::shared_ptr<const QvPageFeature> cutModelFeature(const QvModelPages& model, std::size_t page, int level) {
    return qvMadeOnce(model.cutFeatures, {static_cast<int>(page), level}, [&] {
        cv::Mat cut = lwcvOneBitBelow(model.pageGrayImgs[page], level);
        cv::GaussianBlur(cut, cut, {0, 0}, kQvBilevelSoftening);
        auto feature = std::make_shared<QvPageFeature>();
        if (! qvQuickMakePageFeature(cut, *feature))
            return std::shared_ptr<const QvPageFeature>();
        qvNoteDistinctCorners(*feature);
        return std::shared_ptr<const QvPageFeature>(std::move(feature));
    });
}

// Fits from where the one before ended; one that has not come to rest by then settles nothing.
constexpr int kMostCutRounds = 6;

bool samePlace(const cv::RotatedRect& a, const cv::RotatedRect& b) {
    return a.center == b.center && a.size == b.size && a.angle == b.angle;
}

// Fitted again from where each fit ends until it ends where it began, so that where a fit that barely settles ends,
// and whether it settles, does not depend on where it began; so, too, the cut is made by the whole scan's black.
// On a model that is a pupil's sheet, such a cut keeps the marks whole where the thin print breaks up. A mark has no
// twin nearby, so it pulls the fit as hard as the print that tells a row from the next, and another pupil's marks,
// alike, lie at options all around: through a scan black below grey 100 the marks' pairs were a third of those that
// agreed, and pulled a page of columns of 50 rows two rows short at their foot, where 73 answers were read from the
// rows above them without a doubt. The cut is fitted by its print alone.
std::optional<Refined> refinedAsCut(const cv::RotatedRect& start, const QvModelPages& model, std::size_t page,
                                    const PupilsInk& ink, QvScanViews& views) {
    const std::optional<double> black = views.blackShare();
    if (! black || page >= model.pageGrayImgs.size())
        return std::nullopt;
    const cv::Size modelSize = model.pageGrayImgs[page].size();
    const int level = cutLevelOf(model, page, *black);
    const std::shared_ptr<const QvPageFeature> cut = cutModelFeature(model, page, level);
    if (! cut)
        return std::nullopt;
    const std::vector<int> kind = kindOf(CornerKind::Cut, page, level);
    const std::vector<cv::Rect> none;
    const MarkedCorners corners(model, kind, *cornersOffMarks(model, kind, cut, ink.marks), {none, ink.written});
    std::optional<Refined> fit;
    cv::RotatedRect from = start;
    for (int round = 0; round < kMostCutRounds; ++round) {
        const QvFitView* view = views.forPage(from, modelSize);
        fit = view ? refined(from, corners, modelSize, *view) : std::nullopt;
        if (! fit || samePlace(fit->position, from))
            return fit;
        from = fit->position;
    }
    return std::nullopt;
}

// By the quick matcher's corners, or where those do not settle the page, by the fainter ones: a form printed in a
// pale colour has few corners of that contrast, or only those of the pencil marks on the model's sheet. On a soft
// scan the model's own corners are sought among the scan's fainter ones.
std::optional<Refined> refinedAsPrinted(const cv::RotatedRect& start, const QvModelPages& model, std::size_t page,
                                        const PupilsInk& ink, QvScanViews& views) {
    const cv::Size modelSize = model.pageGrayImgs[page].size();
    const auto fitBy = [&](const std::vector<QvPageFeature>& features, CornerKind kind,
                           int contrast) -> std::optional<Refined> {
        const QvFitView* view = page < features.size() ? views.forPage(start, modelSize, contrast) : nullptr;
        if (! view)
            return std::nullopt;
        return refined(start, MarkedCorners(model, kindOf(kind, page), features[page], ink), modelSize, *view);
    };
    const auto settles = [](const std::optional<Refined>& fit) {
        return fit && fit->agreeingShare >= kQvSettledAgreeingShare;
    };
    const std::optional<Refined> quick = fitBy(model.quickFeatures, CornerKind::Quick, kQvQuickCornerContrast);
    if (settles(quick))
        return quick;
    if (page < model.faintFeatures.size()) {
        const std::optional<Refined> faint = fitBy(model.faintFeatures, CornerKind::Faint, kQvFaintCornerContrast);
        return settles(faint) ? faint : quick;
    }
    const QvFitView* sharp = page < model.quickFeatures.size() ? views.forPage(start, modelSize) : nullptr;
    if (! sharp || ! looksSoft(*sharp, model.quickFeatures[page]))
        return quick;
    const std::optional<Refined> soft = fitBy(model.quickFeatures, CornerKind::Quick, kQvFaintCornerContrast);
    return settles(soft) ? soft : quick;
}

// As printed, or where that does not settle a 1-bit scan's page, by the corners of the model's print as the scan
// would have kept it, from where the fit as printed ended: that fit comes near the page's place from starts far apart
// even where too little of the print agrees for it to settle. From the start itself, the cut's fit of a light 1-bit
// sheet lying 40 pixels low came to rest a row short, and settled nothing.
std::optional<Refined> refinedPage(const cv::RotatedRect& start, const QvModelPages& model, std::size_t page,
                                   const PupilsInk& ink, QvScanViews& views) {
    const std::optional<Refined> fit = refinedAsPrinted(start, model, page, ink, views);
    if (fit && fit->agreeingShare >= kQvSettledAgreeingShare)
        return fit;
    const std::optional<Refined> cut = refinedAsCut(fit ? fit->position : start, model, page, ink, views);
    return cut && cut->agreeingShare >= kQvSettledAgreeingShare ? cut : fit;
}

// A page of few corners, such as one of answer areas alone, may not settle from a start that its sheet's other page
// settles from: after a sheet before, from where that one lay, both pages of a 1-bit A3 sheet settled where alone the
// second did not. Each page that did not settle is fitted again from where a settled page's move puts it. `fits` are
// the pages' fits from `starts`.
void fitAgainAlongSettledPages(const std::vector<cv::RotatedRect>& starts, std::vector<std::optional<Refined>>& fits,
                               const QvModelPages& model, const InkByPage& ink, QvScanViews& views) {
    const auto settles = [&](std::size_t i) { return fits[i] && fits[i]->agreeingShare >= kQvSettledAgreeingShare; };
    for (std::size_t i = 0; i < fits.size(); ++i) {
        for (std::size_t other = 0; other < fits.size() && ! settles(i); ++other) {
            if (other == i || ! settles(other))
                continue;
            const cv::RotatedRect moved = qvMovedAlong(starts[i], model.pageGrayImgs[i].size(), starts[other],
                                                       fits[other]->position, model.pageGrayImgs[other].size());
            if (std::optional<Refined> again = refinedPage(moved, model, i, inkOn(ink, i), views);
                again && (! fits[i] || again->agreeingShare > fits[i]->agreeingShare))
                fits[i] = again;
        }
    }
}

// Where a page that no fit was found for lies once moved as the first settled page of its sheet moved; none where no
// page settled.
std::optional<cv::RotatedRect> carriedAlong(std::size_t i, const std::vector<cv::RotatedRect>& starts,
                                            const std::vector<std::optional<Refined>>& fits,
                                            const QvModelPages& model) {
    for (std::size_t other = 0; other < fits.size(); ++other) {
        if (other != i && fits[other] && fits[other]->agreeingShare >= kQvSettledAgreeingShare)
            return qvMovedAlong(starts[i], model.pageGrayImgs[i].size(), starts[other], fits[other]->position,
                                model.pageGrayImgs[other].size());
    }
    return std::nullopt;
}

}  // namespace

cv::RotatedRect qvMovedAlong(const cv::RotatedRect& start, cv::Size modelSize, const cv::RotatedRect& before,
                             const cv::RotatedRect& after, cv::Size otherSize) {
    const QvAffine moved = qvCompose(pageAffine(after, otherSize), qvInverse(pageAffine(before, otherSize)));
    return rectOf(qvCompose(moved, pageAffine(start, modelSize)), modelSize);
}

bool QvPagesAgreement::settled() const {
    return ! shares.empty() &&
           std::ranges::all_of(shares, [](double share) { return share >= kQvSettledAgreeingShare; });
}

bool QvPagesAgreement::everyPageFitted() const {
    return ! shares.empty() && std::ranges::all_of(shares, [](double share) { return share > 0; });
}

bool QvPagesAgreement::everyPagePlaced() const {
    if (shares.empty())
        return false;
    for (std::size_t i = 0; i < shares.size(); ++i) {
        if (shares[i] <= 0 && ! (i < carried.size() && carried[i]))
            return false;
    }
    return true;
}

QvPagesAgreement qvRefineMatchedPages(QvPaperInfo& paper, const cv::Mat& img, const QvPaperInfo& model,
                                      QvScanViews& views, QvUnfittedPages unfitted) {
    const QvModelPages& modelPages = model.modelPages;
    if (paper.pages.empty() || paper.pages.size() != modelPages.pageGrayImgs.size() ||
        (paper.pages.size() != modelPages.quickFeatures.size() &&
         paper.pages.size() != modelPages.faintFeatures.size()))
        return {};
    const InkByPage ink{qvModelFilledOptions(model), qvModelWrittenAreas(model)};
    const std::size_t pages = paper.pages.size();
    std::vector<cv::RotatedRect> starts;
    std::vector<std::optional<Refined>> fits;
    for (std::size_t i = 0; i < pages; ++i) {
        starts.push_back(paper.pages[i].position);
        fits.push_back(refinedPage(starts[i], modelPages, i, inkOn(ink, i), views));
    }
    fitAgainAlongSettledPages(starts, fits, modelPages, ink, views);
    std::vector<cv::RotatedRect> positions;
    QvPagesAgreement agreement;
    agreement.carried.assign(pages, false);
    for (std::size_t i = 0; i < pages; ++i) {
        positions.push_back(fits[i] ? fits[i]->position : starts[i]);
        agreement.shares.push_back(fits[i] ? fits[i]->agreeingShare : 0);
        agreement.stretched |= fits[i] && fits[i]->stretched;
        if (! fits[i]) {
            const std::optional<cv::RotatedRect> carried = unfitted == QvUnfittedPages::CarriedAlongASettledPage
                                                               ? carriedAlong(i, starts, fits, modelPages)
                                                               : std::nullopt;
            if (carried) {
                positions.back() = *carried;
                agreement.carried[i] = true;
                qvLogf(L"页面%d未能精确对准，随已对准的页面放置", i);
            } else {
                qvLogf(L"页面%d未能精确对准", i);
            }
            continue;
        }
        const cv::RotatedRect& place = fits[i]->position;
        qvLogf(L"页面%d对准：中心 %.2f, %.2f 尺寸 %.2f x %.2f 角度 %.3f，角点相符 %.2f", i, place.center.x,
               place.center.y, place.size.width, place.size.height, place.angle, fits[i]->agreeingShare);
    }
    qvPageMatcherSetPagePos(paper, img.size(), positions, modelPages.pageGrayImgs);
    return agreement;
}
