#include "ocr/pages/page_fit.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numeric>

#include "ocr/pages/fit_pairs.h"
#include "platform/vector_clones.h"

namespace {

// Pixels of the model page, 100 to the inch.
constexpr double kReach = 48;  // from where the starting place puts a corner

// Rows repeat, so a bubble's corner pulls towards the bubble above as readily as towards its own. Until the place
// is close, only corners that have no twin nearby on the model count, and at first only the shift is fitted, from as
// far as pairs are sought: a start as far off as where the sheet before lay needs that. Each stage forgets pairs
// further off than its distance in pixels; the last must exceed what perspective leaves.
struct Stage {
    double forgetBeyond;
    bool shiftOnly;
};
constexpr std::array<Stage, 4> kCoarseStages{{{kReach, true}, {24, true}, {16, false}, {10, false}}};
constexpr std::array<Stage, 2> kFineStages{{{6, false}, {5, false}}};

// The starting place took one scale for both axes, and may have fitted one end of a long grid a row off: the coarse
// fit starts from it stretched along either axis too, and the start that the most distinct corners agree with wins.
constexpr std::array<double, 3> kStretches{1, 0.97, 1.03};
constexpr double kNearlyAsMany = 0.95;  // of the distinct corners' support of the best coarse fit
// A print run stretched the other way across than down, 3 % narrower and 2.5 % taller, of columns under a thin header
// through a pupil's sheet, took its rows a little squeezed where a few more of the model's distinct corners happened
// to agree than at its own stretch, which drew 0.93 and less of that support: the squeezed fit put the page number at
// the foot 80 pixels short of its print, spanned too little of the page to stand, and the sheet was refused with
// every answer in doubt. Where no fit of the best supported spans the page, those down to this share are fitted too.
constexpr double kRunnerUp = 0.85;
constexpr double kSameFit = 0.5;                  // pixels that no corner of two coarse fits lies apart
constexpr double kRefitAfterScaleChange = 0.015;  // half a stretch
constexpr double kTwinReach = 60;
constexpr int kStageSteps = 30;
constexpr int kLastStageSteps = 200;
constexpr double kSettled = 1e-3;  // pixels that a page corner still moves between steps
constexpr double kLastSettled = 1e-6;

constexpr int kMinAgreeing = 40;
// A page of little print, such as one of answer areas alone, may have fewer corners in all than that: this share of
// them agreeing, and never fewer than kFewestAgreeing, stands for it. Such a page of a print run, a box and its
// prompt, agreed at 38 of its 40 and was left where the sheet's other page carried it, its far edge 20 pixels off.
constexpr double kAgreeingOfFew = 0.8;
constexpr int kFewestAgreeing = 20;
// Of the model page's extent along each axis that the agreeing corners must span.
constexpr double kMinSpan = 0.5;
// A fit that locked onto a row or a column off has the corners with twins agreeing and next to none of the rest.
// Where the place is right, the print's corners without a twin agree at least this share as well as all of its do:
// print runs, hidden rows, 1-bit and 100 dpi scans of every form measured come to 0.59 and more, a fit two rows off to
// 0.4.
constexpr double kMinDistinctAgreement = 0.5;

using Pair = QvFitPair;

constexpr int kDistinct = 1;
constexpr int kHasTwin = 0;

// Whether each model corner is the only one of its kind within reach.
std::vector<bool> findDistinctCorners(const QvPageFeature& model) {
    std::vector<QvCornerBits> bits;
    for (int k = 0; k < model.descriptors.rows; ++k)
        bits.emplace_back(model.descriptors, k);
    std::vector<int> byX(bits.size());
    std::iota(byX.begin(), byX.end(), 0);
    std::ranges::sort(byX, {}, [&](int k) { return model.keypoints[k].pt.x; });
    std::vector<bool> distinct(bits.size(), true);
    for (std::size_t a = 0; a < byX.size(); ++a) {
        const cv::Point2f pa = model.keypoints[byX[a]].pt;
        for (std::size_t b = a + 1; b < byX.size() && model.keypoints[byX[b]].pt.x - pa.x <= kTwinReach; ++b) {
            const cv::Point2f apart = model.keypoints[byX[b]].pt - pa;
            if (apart.dot(apart) <= kTwinReach * kTwinReach &&
                bits[byX[a]].differenceFrom(bits[byX[b]]) < kQvFitTooDifferent)
                distinct[byX[a]] = distinct[byX[b]] = false;
        }
    }
    return distinct;
}

// As the model noted them when it was built, or found now.
std::vector<bool> distinctCorners(const QvPageFeature& model) {
    const bool noted = std::ranges::all_of(
        model.keypoints, [](const cv::KeyPoint& k) { return k.class_id == kDistinct || k.class_id == kHasTwin; });
    if (! noted)
        return findDistinctCorners(model);
    std::vector<bool> distinct;
    for (const cv::KeyPoint& keypoint : model.keypoints)
        distinct.push_back(keypoint.class_id == kDistinct);
    return distinct;
}

// Of the corners that take part once the place is close, those that `counted` notes.
int fineCorners(const std::vector<bool>& distinct, const std::vector<bool>& counted) {
    int count = 0;
    for (std::size_t k = 0; k < distinct.size(); ++k)
        count += qvTakesPartInFit(static_cast<int>(k), distinct, false) && counted[k] ? 1 : 0;
    return count;
}

// A pair's weight `x` across and `y` down from where a map puts its model corner: none from the square of
// `forgetBeyond` on. Held at 1, a share weighs nothing, without a branch, so that a loop over pairs runs on vectors.
inline double weightAt(double likeness, double x, double y, double reachSquared) {
    const double exact = (x * x + y * y) / reachSquared;
    const double share = exact < 1 ? exact : 1;
    return likeness * (1 - share) * (1 - share);
}

double weightOf(const Pair& pair, cv::Point2d off, double forgetBeyond) {
    return weightAt(pair.likeness, off.x, off.y, forgetBeyond * forgetBeyond);
}

double weightOf(const Pair& pair, const QvAffine& a, double forgetBeyond) {
    return weightOf(pair, pair.view - qvApply(a, pair.model), forgetBeyond);
}

// The map that cv::solve gives for the two systems with DECOMP_LU, which takes a system of three by Cramer's rule: the
// same products summed in the same order, so that it comes out the same to the bit without the cost of cv::solve's
// matrices. Where cv::solve subtracts a product of the adjugate's negated entry, this adds it, which changes no bit.
// None where the determinant is 0.
std::optional<QvAffine> solvedByCramer(const cv::Matx33d& m, const cv::Vec3d& towardsX, const cv::Vec3d& towardsY) {
    const cv::Matx33d adjugate(m(1, 1) * m(2, 2) - m(1, 2) * m(2, 1), m(0, 2) * m(2, 1) - m(0, 1) * m(2, 2),
                               m(0, 1) * m(1, 2) - m(0, 2) * m(1, 1), m(1, 2) * m(2, 0) - m(1, 0) * m(2, 2),
                               m(0, 0) * m(2, 2) - m(0, 2) * m(2, 0), m(0, 2) * m(1, 0) - m(0, 0) * m(1, 2),
                               m(1, 0) * m(2, 1) - m(1, 1) * m(2, 0), m(0, 1) * m(2, 0) - m(0, 0) * m(2, 1),
                               m(0, 0) * m(1, 1) - m(0, 1) * m(1, 0));
    const double determinant = m(0, 0) * adjugate(0, 0) + m(0, 1) * adjugate(1, 0) + m(0, 2) * adjugate(2, 0);
    if (determinant == 0)
        return std::nullopt;
    const double inverse = 1. / determinant;
    const auto solved = [&](int row, const cv::Vec3d& b) {
        return (adjugate(row, 0) * b[0] + adjugate(row, 1) * b[1] + adjugate(row, 2) * b[2]) * inverse;
    };
    return QvAffine(solved(0, towardsX), solved(1, towardsX), solved(2, towardsX), solved(0, towardsY),
                    solved(1, towardsY), solved(2, towardsY));
}

// The sums of the weighted least squares for an affine map. With r = (x, y, 1) for a model corner and v its place in
// the view, the normal matrix sums (w r) rᵀ and the right-hand sides (w v) r, each product formed as the matrix
// products of those vectors form it; entries that come out equal, such as those with a factor 1, are summed once.
class NormalEquations {
public:
    void add(cv::Point2d model, cv::Point2d view, double w) {
        const double wx = model.x * w;
        const double wy = model.y * w;
        xx_ += wx * model.x;
        xy_ += wx * model.y;
        x_ += wx;
        yx_ += wy * model.x;
        yy_ += wy * model.y;
        y_ += wy;
        w_ += w;
        addTowards(towardsX_, model, w * view.x);
        addTowards(towardsY_, model, w * view.y);
    }

    // None when the pairs cannot pin the map down.
    std::optional<QvAffine> solve() const {
        const cv::Matx33d normal(xx_, xy_, x_, yx_, yy_, y_, x_, y_, w_);
        return solvedByCramer(normal, towardsX_, towardsY_);
    }

private:
    static void addTowards(cv::Vec3d& sum, cv::Point2d model, double wv) {
        sum[0] += model.x * wv;
        sum[1] += model.y * wv;
        sum[2] += wv;
    }

    double xx_ = 0, xy_ = 0, x_ = 0, yx_ = 0, yy_ = 0, y_ = 0, w_ = 0;
    cv::Vec3d towardsX_;
    cv::Vec3d towardsY_;
};

// The pairs a coordinate to a row, so that a step weighs them several at a time: the corners' places on the model
// across and down, then their places in the view, then their likenesses.
class PairColumns {
public:
    explicit PairColumns(const std::vector<Pair>& pairs) : count_(pairs.size()), values_(kRows * pairs.size()) {
        for (std::size_t i = 0; i < count_; ++i) {
            const Pair& pair = pairs[i];
            at(kModelX, i) = pair.model.x;
            at(kModelY, i) = pair.model.y;
            at(kViewX, i) = pair.view.x;
            at(kViewY, i) = pair.view.y;
            at(kLikeness, i) = pair.likeness;
        }
    }

    std::size_t size() const { return count_; }
    const double* data() const { return values_.data(); }
    cv::Point2d model(std::size_t i) const { return {values_[kModelX * count_ + i], values_[kModelY * count_ + i]}; }
    cv::Point2d view(std::size_t i) const { return {values_[kViewX * count_ + i], values_[kViewY * count_ + i]}; }

    enum Row : std::size_t { kModelX, kModelY, kViewX, kViewY, kLikeness, kRows };

private:
    double& at(Row row, std::size_t i) { return values_[row * count_ + i]; }

    std::size_t count_;
    std::vector<double> values_;
};

// Each pair's offset from where a map puts its model corner, across and down, and its weight there: a row each.
class Weighing {
public:
    explicit Weighing(std::size_t pairs) : count_(pairs), values_(kRows * pairs) {}

    double* data() { return values_.data(); }
    double weight(std::size_t i) const { return values_[kWeight * count_ + i]; }
    cv::Point2d offset(std::size_t i) const { return {values_[kOffX * count_ + i], values_[kOffY * count_ + i]}; }

    enum Row : std::size_t { kOffX, kOffY, kWeight, kRows };

private:
    std::size_t count_;
    std::vector<double> values_;
};

// Every pair's weight at once; the sums over them are then made a pair at a time, in order.
LW_VECTOR_CLONES void weighRows(const double* __restrict pairs, double* __restrict weighing, std::size_t count,
                                const QvAffine& a, double forgetBeyond) {
    const double a00 = a(0, 0), a01 = a(0, 1), a02 = a(0, 2), a10 = a(1, 0), a11 = a(1, 1), a12 = a(1, 2);
    const double reach = forgetBeyond * forgetBeyond;
    const double* modelX = pairs + PairColumns::kModelX * count;
    const double* modelY = pairs + PairColumns::kModelY * count;
    const double* viewX = pairs + PairColumns::kViewX * count;
    const double* viewY = pairs + PairColumns::kViewY * count;
    const double* likeness = pairs + PairColumns::kLikeness * count;
    double* offX = weighing + Weighing::kOffX * count;
    double* offY = weighing + Weighing::kOffY * count;
    double* weight = weighing + Weighing::kWeight * count;
    for (std::size_t i = 0; i < count; ++i) {
        const double x = viewX[i] - (a00 * modelX[i] + a01 * modelY[i] + a02);
        const double y = viewY[i] - (a10 * modelX[i] + a11 * modelY[i] + a12);
        offX[i] = x;
        offY[i] = y;
        weight[i] = weightAt(likeness[i], x, y, reach);
    }
}

void weigh(const PairColumns& pairs, const QvAffine& a, double forgetBeyond, Weighing& out) {
    weighRows(pairs.data(), out.data(), pairs.size(), a, forgetBeyond);
}

// The map moved by the weighted mean of the pairs' offsets; none when no pair has weight.
std::optional<QvAffine> shiftedFit(const PairColumns& pairs, const QvAffine& current, double forgetBeyond,
                                   Weighing& weighing) {
    weigh(pairs, current, forgetBeyond, weighing);
    double total = 0;
    cv::Point2d shift;
    for (std::size_t i = 0; i < pairs.size(); ++i) {
        const double w = weighing.weight(i);
        if (w == 0)
            continue;
        total += w;
        shift += w * weighing.offset(i);
    }
    if (total <= 0)
        return std::nullopt;
    QvAffine moved = current;
    moved(0, 2) += shift.x / total;
    moved(1, 2) += shift.y / total;
    return moved;
}

// The affine map that the weighted pairs agree on; none when they cannot pin it down.
std::optional<QvAffine> weightedFit(const PairColumns& pairs, const QvAffine& current, const Stage& stage,
                                    Weighing& weighing) {
    if (stage.shiftOnly)
        return shiftedFit(pairs, current, stage.forgetBeyond, weighing);
    weigh(pairs, current, stage.forgetBeyond, weighing);
    NormalEquations sums;
    for (std::size_t i = 0; i < pairs.size(); ++i) {
        if (const double w = weighing.weight(i); w != 0)
            sums.add(pairs.model(i), pairs.view(i), w);
    }
    return sums.solve();
}

struct Agreement {
    int all = 0;
    int printed = 0;  // of pairs whose model corner is the form's print
    int telling = 0;  // of those, of pairs whose model corner has no twin nearby
};

// Which corners of a model page are distinct, which are the form's print and not a pupil's mark on the model, and
// which are both, telling a fit a row off.
struct Corners {
    std::vector<bool> distinct;
    std::vector<bool> printed;
    std::vector<bool> telling;
};

// The pairs that agree with the fit, whether or not they span the page, and the part of the model page they span.
struct Agreeing {
    Agreement counts;
    cv::Point2d low;
    cv::Point2d high;

    bool spansAcross(cv::Size model) const { return high.x - low.x >= kMinSpan * model.width; }
    bool spansDown(cv::Size model) const { return high.y - low.y >= kMinSpan * model.height; }
    bool spans(cv::Size model) const { return spansAcross(model) && spansDown(model); }
};

Agreeing agreeingWith(const std::vector<Pair>& pairs, const QvAffine& a, cv::Size model, const Corners& corners) {
    Agreeing agreeing{{}, {static_cast<double>(model.width), static_cast<double>(model.height)}, {0, 0}};
    for (const Pair& pair : pairs) {
        if (weightOf(pair, a, kFineStages.back().forgetBeyond) == 0)
            continue;
        ++agreeing.counts.all;
        agreeing.counts.printed += corners.printed[pair.corner] ? 1 : 0;
        agreeing.counts.telling += corners.telling[pair.corner] ? 1 : 0;
        agreeing.low = {std::min(agreeing.low.x, pair.model.x), std::min(agreeing.low.y, pair.model.y)};
        agreeing.high = {std::max(agreeing.high.x, pair.model.x), std::max(agreeing.high.y, pair.model.y)};
    }
    return agreeing;
}

template <std::size_t kCount>
std::optional<QvAffine> runStages(const std::vector<Pair>& pairs, QvAffine a, cv::Size model,
                                  const std::array<Stage, kCount>& stages, bool toTheEnd) {
    const PairColumns columns(pairs);
    Weighing weighing(pairs.size());
    for (const Stage& stage : stages) {
        const bool last = toTheEnd && &stage == &stages.back();
        for (int step = 0; step < (last ? kLastStageSteps : kStageSteps); ++step) {
            const std::optional<QvAffine> next = weightedFit(columns, a, stage, weighing);
            if (! next)
                return std::nullopt;
            const double moved = qvLargestCornerMove(*next, a, model);
            a = *next;
            if (moved < (last ? kLastSettled : kSettled))
                break;
        }
    }
    return a;
}

double support(const std::vector<Pair>& pairs, const QvAffine& a, double forgetBeyond) {
    double total = 0;
    for (const Pair& pair : pairs)
        total += weightOf(pair, a, forgetBeyond);
    return total;
}

QvAffine stretchedAbout(const QvAffine& a, cv::Point2d centre, double across, double down) {
    return qvCompose(a, QvAffine(across, 0, centre.x * (1 - across), 0, down, centre.y * (1 - down)));
}

QvAffine stretched(const QvAffine& a, cv::Size model, double across, double down) {
    return stretchedAbout(a, cv::Point2d(model.width / 2.0, model.height / 2.0), across, down);
}

struct CoarseFits {
    std::vector<QvAffine> contenders;
    std::vector<QvAffine> runnersUp;  // which fewer agree with, down to kRunnerUp of the most
};

// The coarse fits from every stretch of the start that the most distinct corners agree with, or nearly as many: where
// those lie mostly at one end of the page, they cannot tell how far it reaches, and the corners with twins decide.
CoarseFits coarseFits(const std::vector<Pair>& distinct, const QvAffine& start, cv::Size model) {
    std::vector<std::pair<QvAffine, double>> fits;
    double most = 0;
    for (const double across : kStretches) {
        for (const double down : kStretches) {
            const auto fit = runStages(distinct, stretched(start, model, across, down), model, kCoarseStages, false);
            const double agreeing = fit ? support(distinct, *fit, kCoarseStages.back().forgetBeyond) : 0;
            if (agreeing <= 0)
                continue;
            most = std::max(most, agreeing);
            const bool same = std::ranges::any_of(
                fits, [&](const auto& other) { return qvLargestCornerMove(other.first, *fit, model) < kSameFit; });
            if (! same)
                fits.emplace_back(*fit, agreeing);
        }
    }
    CoarseFits found;
    for (const auto& [fit, agreeing] : fits) {
        if (agreeing >= kNearlyAsMany * most)
            found.contenders.push_back(fit);
        else if (agreeing >= kRunnerUp * most)
            found.runnersUp.push_back(fit);
    }
    return found;
}

double printedShareOf(const Agreement& agreeing, const Corners& corners) {
    return static_cast<double>(agreeing.printed) / std::max(fineCorners(corners.distinct, corners.printed), 1);
}

int leastAgreeing(const Corners& corners) {
    const double printed = fineCorners(corners.distinct, corners.printed);
    return std::max(kFewestAgreeing, std::min(kMinAgreeing, static_cast<int>(std::ceil(kAgreeingOfFew * printed))));
}

// Whether so many corners agree that the page would settle, were they spread across it.
bool wouldSettle(const Agreement& agreeing, const Corners& corners) {
    return agreeing.all >= leastAgreeing(corners) && printedShareOf(agreeing, corners) >= kQvSettledAgreeingShare;
}

// Pairs this far off the coarse fit cannot count in the fine stages, which move it by a pixel or two.
constexpr double kFineReach = 3 * kFineStages.front().forgetBeyond;

struct FineFit {
    QvAffine map;
    Agreement agreeing;  // none where the agreeing corners do not span the page
    bool stretched = false;
};

struct SpreadFit {
    QvAffine map;
    Agreeing agreeing;
};

std::optional<SpreadFit> spreadFit(const QvPageFeature& modelPage, const Corners& corners, const QvFitView& view,
                                   const QvAffine& coarse, cv::Size model) {
    const std::vector<Pair> near = qvFitCandidatePairs(modelPage, corners.distinct, false, view, coarse, kFineReach);
    const std::optional<QvAffine> fine = runStages(near, coarse, model, kFineStages, true);
    if (! fine)
        return std::nullopt;
    return SpreadFit{*fine, agreeingWith(near, *fine, model, corners)};
}

// Print that lies along one part of the page, a page number alone at its foot, cannot tell the fit how far the page
// reaches beyond it, and a fit may settle that part while putting the far print out of every pair's reach: such a
// form's sheet settled where the fit began near the place, from where the sheet before lay, and was left unsettled,
// every answer in doubt, from every start of a sheet read alone. Along an axis that the agreeing corners fall
// short of, the fit is tried again stretched about them, which moves them by less than a pixel or two and the far
// print by up to some twenty; a stretch that spans the page with nearly as many agreeing stands.
constexpr std::array<double, 6> kReachingStretches{0.99, 1.01, 0.98, 1.02, 0.97, 1.03};

std::optional<SpreadFit> reachingAcross(const QvPageFeature& modelPage, const Corners& corners, const QvFitView& view,
                                        const SpreadFit& fit, cv::Size model) {
    const cv::Point2d centre = (fit.agreeing.low + fit.agreeing.high) / 2;
    const bool across = ! fit.agreeing.spansAcross(model);
    const bool down = ! fit.agreeing.spansDown(model);
    std::optional<SpreadFit> best;
    for (const double stretch : kReachingStretches) {
        const QvAffine start = stretchedAbout(fit.map, centre, across ? stretch : 1, down ? stretch : 1);
        std::optional<SpreadFit> reached = spreadFit(modelPage, corners, view, start, model);
        if (reached && reached->agreeing.spans(model) &&
            reached->agreeing.counts.all >= kNearlyAsMany * fit.agreeing.counts.all &&
            (! best || reached->agreeing.counts.all > best->agreeing.counts.all))
            best = std::move(reached);
    }
    return best;
}

std::optional<FineFit> fineFit(const QvPageFeature& modelPage, const Corners& corners, const QvFitView& view,
                               const QvAffine& coarse, cv::Size model) {
    std::optional<SpreadFit> fit = spreadFit(modelPage, corners, view, coarse, model);
    if (! fit)
        return std::nullopt;
    bool stretched = false;
    if (! fit->agreeing.spans(model) && wouldSettle(fit->agreeing.counts, corners)) {
        if (std::optional<SpreadFit> reached = reachingAcross(modelPage, corners, view, *fit, model)) {
            fit = std::move(reached);
            stretched = true;
        }
    }
    return FineFit{fit->map, fit->agreeing.spans(model) ? fit->agreeing.counts : Agreement{}, stretched};
}

// Ties go to the first fit tried. The runners-up are fitted only where no contender's fit spans the page.
std::optional<FineFit> bestFit(const QvPageFeature& modelPage, const Corners& corners, const QvFitView& view,
                               const QvAffine& start, cv::Size model) {
    std::optional<FineFit> best;
    const CoarseFits coarse =
        coarseFits(qvFitCandidatePairs(modelPage, corners.distinct, true, view, start, kReach), start, model);
    const auto tryEach = [&](const std::vector<QvAffine>& fits) {
        for (const QvAffine& fit : fits) {
            const std::optional<FineFit> fine = fineFit(modelPage, corners, view, fit, model);
            if (fine && (! best || fine->agreeing.all > best->agreeing.all))
                best = fine;
        }
    };
    tryEach(coarse.contenders);
    if (! best || best->agreeing.all == 0)
        tryEach(coarse.runnersUp);
    return best;
}

// How much longer the map makes the model page along each of its axes than `start` does.
cv::Point2d scaleChange(const QvAffine& map, const QvAffine& start) {
    const auto lengths = [](const QvAffine& a) {
        return cv::Point2d(std::hypot(a(0, 0), a(1, 0)), std::hypot(a(0, 1), a(1, 1)));
    };
    const cv::Point2d to = lengths(map);
    const cv::Point2d from = lengths(start);
    return {to.x / from.x, to.y / from.y};
}

// The best fit from `start`. A start whose scale was off along one axis by more than the stretches reach may have
// been fitted squeezed between two rows: the fit tries again from where it got to, and keeps what more corners agree
// with.
std::optional<FineFit> settledFrom(const QvPageFeature& modelPage, const Corners& corners, const QvFitView& view,
                                   const QvAffine& start, cv::Size model) {
    std::optional<FineFit> best = bestFit(modelPage, corners, view, start, model);
    if (! best)
        return std::nullopt;
    const cv::Point2d change = scaleChange(best->map, start);
    if (std::max(std::abs(change.x - 1), std::abs(change.y - 1)) > kRefitAfterScaleChange) {
        const std::optional<FineFit> again = bestFit(modelPage, corners, view, best->map, model);
        if (again && again->agreeing.all > best->agreeing.all)
            best = again;
    }
    return best;
}

double printedShareOf(const FineFit& fit, const Corners& corners) {
    return printedShareOf(fit.agreeing, corners);
}

// From a start further off than the coarse fit reaches, it may settle on a place of its own making, where the print
// agrees here and there: a page shifted 120 pixels across, read through a pupil's sheet at 100 dpi, settled 95
// pixels from where it lay with 0.28 of the print agreeing, and columns of 50 rows shifted 90 pixels up, read after
// a sheet that lay where the model does, settled rows off. Where so little agrees, each telling corner votes for the
// shift from the fit to every corner of the view alike it, as far as four coarse reaches from where the start puts
// it; where another shift takes half as many votes again as the fit's own, the fit is tried from there too, and the
// place that more corners agree with is the page's. The votes reach a column of a grid off: from a far start, 60 rows
// of boxes of a print run 3 % wider and 3 % shorter, lying 80 pixels left, settled a column of 155 pixels to the right
// at a share of 0.27, and 30 answers were read from the next column's questions.
constexpr double kSureShare = 0.5;
constexpr double kVoteReach = 4 * kReach;
constexpr double kVoteCell = 8;  // pixels a side
// Cells on every side of one that its votes are summed over: what perspective, and a fit whose scale is a little off,
// spread a place's votes over.
constexpr int kVoteWindow = 1;
constexpr double kOutvoted = 1.5;  // times the fit's own votes

class ShiftVotes {
public:
    explicit ShiftVotes(double reach)
        : half_(static_cast<int>(std::ceil(reach / kVoteCell))),
          side_(2 * half_ + 1),
          votes_(static_cast<std::size_t>(side_ * side_)) {}

    void add(cv::Point2d shift, double weight) {
        const int x = cvRound(shift.x / kVoteCell) + half_;
        const int y = cvRound(shift.y / kVoteCell) + half_;
        if (x >= 0 && x < side_ && y >= 0 && y < side_)
            votes_[static_cast<std::size_t>(y * side_ + x)] += weight;
    }

    // The shift that takes the most votes with those of the cells around it, and their sum; ties to the first cell.
    std::pair<cv::Point2d, double> most() const {
        std::pair<cv::Point2d, double> best{{}, 0};
        for (int y = 0; y < side_; ++y) {
            for (int x = 0; x < side_; ++x) {
                if (const double votes = around(x, y); votes > best.second)
                    best = {cv::Point2d(x - half_, y - half_) * kVoteCell, votes};
            }
        }
        return best;
    }

    double atNoShift() const { return around(half_, half_); }

private:
    double around(int x, int y) const {
        double sum = 0;
        for (int v = std::max(y - kVoteWindow, 0); v <= std::min(y + kVoteWindow, side_ - 1); ++v) {
            for (int u = std::max(x - kVoteWindow, 0); u <= std::min(x + kVoteWindow, side_ - 1); ++u)
                sum += votes_[static_cast<std::size_t>(v * side_ + u)];
        }
        return sum;
    }

    int half_;
    int side_;
    std::vector<double> votes_;
};

QvAffine shiftedBy(QvAffine a, cv::Point2d by) {
    a(0, 2) += by.x;
    a(1, 2) += by.y;
    return a;
}

// Of the telling corners, at most so many vote, spread evenly over them in the model's order: far fewer than a page
// has tell a place apart, and each voter's pairs are sought as far as the votes reach.
constexpr std::size_t kMostVoters = 128;

std::vector<bool> voters(const std::vector<bool>& telling) {
    const auto count = static_cast<std::size_t>(std::ranges::count(telling, true));
    const std::size_t every = std::max<std::size_t>(1, (count + kMostVoters - 1) / kMostVoters);
    std::vector<bool> voting(telling.size(), false);
    for (std::size_t k = 0, seen = 0; k < telling.size(); ++k) {
        if (telling[k])
            voting[k] = seen++ % every == 0;
    }
    return voting;
}

// The shift from `fit` that outvotes it, if one does.
std::optional<cv::Point2d> outvotingShift(const QvPageFeature& modelPage, const Corners& corners, const QvFitView& view,
                                          const QvAffine& start, const QvAffine& fit) {
    // A fit that lies further than the votes reach from its start is no place of the page's anyway.
    ShiftVotes votes(2 * kVoteReach);
    for (const Pair& pair : qvFitCandidatePairs(modelPage, voters(corners.telling), true, view, start, kVoteReach))
        votes.add(pair.view - qvApply(fit, pair.model), pair.likeness);
    const auto [shift, most] = votes.most();
    if (most <= kOutvoted * votes.atNoShift())
        return std::nullopt;
    return shift;
}

// Whether a fit may stand at all: enough corners agree, and the telling ones as well as the rest do.
bool mayStand(const FineFit& fit, const Corners& corners) {
    const double tellingShare = static_cast<double>(fit.agreeing.telling) /
                                std::max(static_cast<double>(std::ranges::count(corners.telling, true)), 1.0);
    return fit.agreeing.all >= leastAgreeing(corners) &&
           tellingShare >= kMinDistinctAgreement * printedShareOf(fit, corners);
}

// A fit that would settle the page with little of the print agreeing is held against the shift that outvotes it. One
// that would not settle it is left as it is: a foreign page's fits are many, and none of them needs the votes.
std::optional<FineFit> checkedByVotes(const QvPageFeature& modelPage, const Corners& corners, const QvFitView& view,
                                      const QvAffine& start, cv::Size model) {
    std::optional<FineFit> best = settledFrom(modelPage, corners, view, start, model);
    if (! best || ! mayStand(*best, corners))
        return std::nullopt;
    const double share = printedShareOf(*best, corners);
    if (share < kQvSettledAgreeingShare || share >= kSureShare)
        return best;
    const std::optional<cv::Point2d> shift = outvotingShift(modelPage, corners, view, start, best->map);
    if (! shift)
        return best;
    std::optional<FineFit> other = settledFrom(modelPage, corners, view, shiftedBy(best->map, *shift), model);
    if (! other || ! mayStand(*other, corners) || other->agreeing.all <= best->agreeing.all)
        return best;
    return other;
}

}  // namespace

std::optional<QvPageFit> qvFitModelPage(const QvPageFeature& modelPage, const QvFitView& view, const QvAffine& start,
                                        cv::Size model, const std::vector<QvMarkReach>& marks) {
    // A pupil's marks on the model have no twin nearby, but another pupil's lie elsewhere, or in the same places where
    // the answers are the same: whether they agree says nothing of a fit a row off, nor of how well the form's print
    // agrees with it. A corner whose descriptor takes in some of the pupil's ink, a mark beside it or the working in
    // an answer area, is distinct by that ink alone, and on another pupil's sheet it does not agree however right the
    // place: through a pupil's sheet of three questions and three answer areas written in, such corners were five in
    // six of the distinct ones, and a sheet whose print agreed at 0.75 with its place was refused as a row off. They
    // are no telling corners, though they are the form's print.
    Corners corners{distinctCorners(modelPage), std::vector<bool>(modelPage.keypoints.size(), true), {}};
    corners.telling = corners.distinct;
    for (std::size_t k = 0; k < marks.size() && k < corners.printed.size(); ++k) {
        corners.printed[k] = marks[k] != QvMarkReach::On;
        corners.telling[k] = corners.telling[k] && marks[k] == QvMarkReach::Away;
    }
    const std::optional<FineFit> best = checkedByVotes(modelPage, corners, view, start, model);
    if (! best)
        return std::nullopt;
    return QvPageFit{best->map, printedShareOf(*best, corners), best->stretched};
}

void qvNoteDistinctCorners(QvPageFeature& modelPage) {
    const std::vector<bool> distinct = findDistinctCorners(modelPage);
    for (std::size_t k = 0; k < distinct.size(); ++k)
        modelPage.keypoints[k].class_id = distinct[k] ? kDistinct : kHasTwin;
}
