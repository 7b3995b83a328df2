#include "ocr/test_paper_discern.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <functional>
#include <optional>
#include <set>

#include "foundation/log.h"
#include "foundation/text.h"
#include "foundation/timer.h"
#include "imaging/bilevel.h"
#include "imaging/image_helpers.h"
#include "ocr/answer_area_print.h"
#include "ocr/codes/qr_code_reader.h"
#include "ocr/gray_image.h"
#include "ocr/grids/rects.h"
#include "ocr/pages/angles.h"
#include "ocr/pages/page_geometry.h"
#include "ocr/pages/page_refinement.h"
#include "ocr/pages/pages_find_ostrel.h"
#include "ocr/pages/pages_join.h"
#include "ocr/pages/pages_layout.h"
#include "ocr/pages/pages_matcher.h"
#include "ocr/pages/pages_quick_matcher.h"
#include "ocr/pages/scanner_streaks.h"
#include "ocr/sheet_reading.h"

namespace {

// A quick match is not trusted when more than one in so many of the sheet's positions are doubtful: the SURF
// matcher has another try.
constexpr int kPositionsPerDoubt = 3;
constexpr int kMinDoubtsToDistrust = 2;

// Pixels of the joined page that a sheet may lie off where a fit began, where the one before lay or where the model
// lies, for the fit from there to be taken.
// Nearer the reach of the fit, it may settle a row off or squeezed between two rows (seen from 40 pixels on), and
// the matchers find the page afresh instead.
constexpr double kMaxDriftFromLastPlace = 30;
// A fit that nearly all of the model's corners agree with is taken from further, where the page then reads: a 1-bit
// sheet at 100 dpi, turned a degree on tinted paper, was fitted 42 pixels from where the model lies with 0.95 of the
// corners agreeing, and no other road found it. A form of two alike columns agreed as well a column off, where none of
// its questions showed the model's print; such a place goes on as one too far.
constexpr double kSureAgreeingShare = 0.9;
constexpr double kMaxDriftOfASureFit = 2 * kMaxDriftFromLastPlace;
// Degrees that a fit from where the sheet before lay may turn the page and be taken, half the some 5 that a fit
// reaches, where a fit from where the model lies would have had to turn it less: further, it may come to rest short.
constexpr double kMostShortcutTurn = 2.5;

// Where a fit may begin: where the sheet before lay, where the model lies, turned about each page's middle, or where
// the quick matcher points from there, moved by a share of the page's size, although the margins of its tries are too
// small to read the page in its place.
struct FitStart {
    enum class From { LastPlace, ModelsPlace, QuickMatchersPoint } from;
    float turn = 0;        // degrees
    float moveAcross = 0;  // shares of a page's width
    float moveDown = 0;    // and height

    std::wstring text() const {
        static constexpr std::array kFrom{L"上一张试卷的位置", L"标准试卷的位置", L"快速匹配的位置"};
        std::wstring text = L"从" + std::wstring(kFrom[static_cast<std::size_t>(from)]);
        if (turn != 0 || moveAcross != 0 || moveDown != 0)
            text += qvFormatWstring(L"（转动%.0f度，移动%.2f, %.2f）", turn, moveAcross, moveDown);
        return text + L"对准结果：";
    }
};

// Where fits begin when neither the quick matcher nor a fit from nearer places finds a page, before SURF is asked: for
// a sheet turned or shifted so far that part of it leaves the scan, while a fit from where a sheet nearly as far off
// lay could still place it. A fit from the model's own place
// reaches some 5 degrees, and the matchers accept up to 10; the quick matcher looks some 100 pixels about its start.
constexpr float kFarTurn = 6;
constexpr float kFarMove = 0.1F;
constexpr std::array kFarStarts{
    FitStart{FitStart::From::ModelsPlace, -kFarTurn},
    FitStart{FitStart::From::ModelsPlace, kFarTurn},
    FitStart{FitStart::From::QuickMatchersPoint, 0, 0, kFarMove},
    FitStart{FitStart::From::QuickMatchersPoint, 0, 0, -kFarMove},
    FitStart{FitStart::From::QuickMatchersPoint, 0, kFarMove, 0},
    FitStart{FitStart::From::QuickMatchersPoint, 0, -kFarMove, 0},
};

// Pixels of the joined page within which two settled places read alike.
constexpr double kSamePlace = 0.5;

// Of a page's choices found away from their places, that many at least and this share make a fit that may have
// settled the page squeezed, its rows a row off.
constexpr std::size_t kMinAstrayChoices = 2;
constexpr double kAstrayShare = 0.2;

constexpr auto kPagesFailed = L"识别页面出错，";
constexpr auto kJoinFailed = L"拼接页面出错，";
constexpr auto kReadingFailed = L"识别信息出错，";

// Whatever a strange image makes the image library throw, or run out of, costs that sheet and no more.
QV_TASK_STATE failingOnException(const std::function<QV_TASK_STATE()>& step) {
    try {
        return step();
    } catch (const std::exception& error) {
        qvLog(L"错误：" + lwUtf8ToWstring(error.what()));
        return QV_TASK_STATE_RECOGNITION_ERROR;
    }
}

QV_TASK_STATE logged(const wchar_t* failureText, QV_TASK_STATE state) {
    if (state != QV_TASK_STATE_SUCCESS)
        qvLog(failureText + qvTaskStateText(state));
    return state;
}

// How far the centre of a page moved from `start`, in pixels of its model page.
double largestDrift(const std::vector<QvPageLocation>& start, const std::vector<QvPageLocation>& settled,
                    const QvModelPages& model) {
    double largest = 0;
    for (std::size_t i = 0; i < start.size() && i < settled.size() && i < model.pageGrayImgs.size(); ++i) {
        const cv::RotatedRect& from = start[i].position;
        const double scale = QvPageScale(from.size, model.pageGrayImgs[i].size()).mean();
        largest = std::max(largest, cv::norm(settled[i].position.center - from.center) / scale);
    }
    return largest;
}

// The identity counts as one position, and so does every question that is searched for.
bool hasTooManyDoubts(const QvPaperInfo& paper, bool identityDoubt) {
    int positions = 1;
    int doubts = identityDoubt ? 1 : 0;
    for (const QvQuestionInfo& question : paper.questions) {
        if (question.type == QV_QUESTION_SUBJECTIVE)
            continue;
        ++positions;
        doubts += question.locationDoubt ? 1 : 0;
    }
    return doubts >= kMinDoubtsToDistrust && doubts > positions / kPositionsPerDoubt;
}

// One scan on its way through the engine.
struct Recognition {
    const cv::Mat& image;
    cv::Mat& joined;
    QvPaperInfo& paper;
    const QvDiscernParams& params;
    QV_MARKING_MODE mode;
    const QvPaperInfo* reference;  // the model, where the join and the readers are to see it
    QvScanKind scanKind;
    double scanSoftening;
    mutable std::optional<QvScanViews> views = {};
    // A fit began where the model lies, unturned, as the first fit of a sheet read alone does; tried again, it would
    // only end as it did.
    mutable bool fittedFromTheModelsPlace = false;
    // Where that fit settled too far from its start to be taken, and the least share of the model's corners that
    // agreed with a page there.
    struct DriftedPlace {
        std::vector<QvPageLocation> pages;
        double share = 0;
    };
    mutable std::optional<DriftedPlace> modelsPlaceDrifted = {};

    // Every road that matches a page looks at the scan through the same views.
    QvScanViews& scanViews(const QvPaperInfo& model) const {
        if (! views)
            views.emplace(image, params, model.modelPages.pageGrayImgs);
        return *views;
    }

    // `aloneStart` tells whether a sheet read alone would start there too: every start but the place of the sheet
    // before lies where the model's own pages do, or where the quick matcher points from there.
    bool startAt(const FitStart& start, const QvPaperInfo& model, bool& aloneStart) const {
        aloneStart = true;
        switch (start.from) {
            case FitStart::From::LastPlace:
                return qvStartFromLastPlace(paper, image, model, scanViews(model), &aloneStart);
            case FitStart::From::ModelsPlace: return startWhereTheModelLies(model, start.turn);
            case FitStart::From::QuickMatchersPoint:
                return qvStartWhereTheQuickMatcherPoints(paper, image, model, scanViews(model),
                                                         {start.moveAcross, start.moveDown});
        }
        return false;
    }

    bool startWhereTheModelLies(const QvPaperInfo& model, float turn) const {
        if (! qvStartWhereTheModelLies(paper, image, model, scanViews(model)))
            return false;
        for (QvPageLocation& page : paper.pages)
            page.position.angle += turn;
        return true;
    }

    using PageFinder = QV_TASK_STATE (*)(QvPaperInfo&, const cv::Mat&, const QvPaperInfo&, QvScanViews&);

    QV_TASK_STATE byMarks() const {
        const QV_TASK_STATE state = qvFindPages(paper, image, params, reference);
        return state == QV_TASK_STATE_SUCCESS ? joinPagesAndDiscern() : logged(kPagesFailed, state);
    }

    // Whichever road finds a page, the fit settles it in the same place; once enough of the model's corners agree
    // with that place, another road would only read the same again. The place of the sheet before is the cheapest
    // start, and the quick matcher, which also rejects a later print run for its size, is not asked when it settles.
    // Both roads from the sheet before are shortcuts: before the SURF matcher the fit and the quick matcher also start
    // where the model lies, as they do for a sheet read alone. Where the checks refuse a place that a fit from the
    // sheet before settled on, the fit starts again where the model lies; where they refuse one that a fit from there
    // or the quick matcher settled on, the quick matcher looks where the model lies, and where it settles nothing there
    // after the quick matcher's refusal from the sheet before, the road goes on as for a sheet read alone. The far
    // starts come before SURF too: a sheet turned so far that its corners leave the scan, which SURF does not take,
    // would otherwise wait for all of its levels first, and a fit costs a small part of one.
    QV_TASK_STATE byMatching(const QvPaperInfo& model) const {
        if (const std::optional<QV_TASK_STATE> read = byFittingFrom(model, {FitStart::From::LastPlace}))
            return *read;
        // Other workers' sheets move the place that the quick matcher starts at, so it is asked once.
        const bool quickStartsAtModel = qvQuickMatcherStartsWhereTheModelLies(model);
        const Attempt quick = quickStartsAtModel
                                  ? byQuickMatching(model, qvFindPagesWhereTheModelLies)
                                  : byQuickMatching(model, qvFindPagesForQuickMatcher, /*fromSheetBefore=*/true);
        if (quick.state == QV_TASK_STATE_SUCCESS)
            qvQuickMatcherRecordResult(paper, model, quick.state);
        if (quickStartsAtModel)
            keepIfAnotherForm(quick);
        bool ownQuickTried = false;
        if (quick.settled && quick.state == QV_TASK_STATE_TOO_MANY_DOUBTS && ! quickStartsAtModel) {
            if (const std::optional<QV_TASK_STATE> checked = quickRefusalChecked(model))
                return *checked;
            ownQuickTried = true;
        } else if (quick.settled) {
            return quick.state;
        }
        if (! fittedFromTheModelsPlace) {
            if (const std::optional<QV_TASK_STATE> read = byFittingFrom(model, {FitStart::From::ModelsPlace}))
                return *read;
        }
        if (! quickStartsAtModel && ! ownQuickTried) {
            const Attempt own = byQuickMatching(model, qvFindPagesWhereTheModelLies);
            if (own.settled) {
                if (quick.state != QV_TASK_STATE_SUCCESS)
                    qvQuickMatcherRecordResult(paper, model, quick.state);
                return own.state;
            }
            keepIfAnotherForm(own);
        }
        if (anotherFormsReading)
            return refusedAsAnotherForm(model, quick.state);
        // The quick matcher may point at the very place of a sheet turned so far that the margins of its tries stay
        // small; a fit from there settles it alike whatever was read before.
        if (const std::optional<QV_TASK_STATE> read = byFittingFrom(model, {FitStart::From::QuickMatchersPoint}))
            return *read;
        for (const FitStart& start : kFarStarts) {
            const std::optional<QV_TASK_STATE> read = byFittingFrom(model, start);
            if (read == QV_TASK_STATE_TOO_MANY_DOUBTS)
                return bySurfMatchingPastAFarRefusal(model, quick.state);
            if (read)
                return *read;
        }
        return bySurfMatching(model, quick.state);
    }

    // From a start far off, the fit may settle where the page is not, with just enough of the model's corners agreeing,
    // where the checks then refuse the page: later print runs lying some 30 pixels off, which the fit from where the
    // model lies settled too far from there to be taken and the quick matcher rejects for their size, settled so from
    // 6 degrees away, 1.5 and 2.7 degrees turned too far with a fifth of the corners agreeing, and were refused,
    // although SURF finds them; after a sheet lying where the model does, the fit from there read them. So SURF is
    // asked; where it finds no page at any level, the refusal stands, as it did before it was asked.
    QV_TASK_STATE bySurfMatchingPastAFarRefusal(const QvPaperInfo& model, QV_TASK_STATE quickState) const {
        SetAside refused;
        refused.paper = paper;
        std::swap(refused.joined, joined);
        qvLog(L"远处起点的对准结果被拒，再以特征点匹配查找");
        const std::optional<QV_TASK_STATE> found = readWhereSurfFinds(model, quickState);
        if (found)
            return *found;
        putBack(refused);
        return QV_TASK_STATE_TOO_MANY_DOUBTS;
    }

    // The reading where a fit settles: final, unless the checks refuse the place. A place refused that a fit from the
    // sheet before settled on stands only where a fit from the model's place, as for a sheet read alone, settles there
    // too; where that fit settles elsewhere, the sheet is read there, and where it does not, the road goes on.
    std::optional<QV_TASK_STATE> byFittingFrom(const QvPaperInfo& model, const FitStart& start,
                                               const std::vector<QvPageLocation>* refusedAt = nullptr) const {
        const Attempt fitted = byFitting(model, start, refusedAt);
        if (! fitted.settled)
            return std::nullopt;
        if (fitted.refusedFromSheetBefore()) {
            const std::vector<QvPageLocation> refused = paper.pages;
            return byFittingFrom(model, {FitStart::From::ModelsPlace}, &refused);
        }
        if (fitted.state == QV_TASK_STATE_TOO_MANY_DOUBTS)
            return checkedWhereTheModelLies(model, fitted.state, beganWhereTheModelLies(start, fitted.fromSheetBefore));
        if (fitted.state == QV_TASK_STATE_SUCCESS)
            qvQuickMatcherRecordResult(paper, model, QV_TASK_STATE_CANCELLED);
        return fitted.state;
    }

    // The matcher stops at the first level that finds the page, and where it starts depends on the scans read before.
    // A place that the fit settles on is the same whatever level found it; one that it does not is looked for again
    // from the level that a model starts at, so that it is where it would be on a sheet read alone, in the features
    // that the first search found.
    QV_TASK_STATE bySurfMatching(const QvPaperInfo& model, QV_TASK_STATE quickState) const {
        QV_TASK_STATE notFound = QV_TASK_STATE_PAGE_NOT_FOUND;
        std::vector<cv::RotatedRect> foundInPart;
        if (const std::optional<QV_TASK_STATE> found = readWhereSurfFinds(model, quickState, &notFound, &foundInPart))
            return *found;
        if (const std::optional<QV_TASK_STATE> read = readWhereTheModelsPlaceFitEnds(model))
            return *read;
        if (const std::optional<QV_TASK_STATE> read = readAlongThePagesFound(model, foundInPart))
            return *read;
        return noPageFound(model, notFound);
    }

    // The reading where SURF finds the pages; none where it finds none at any level, and then `notFound` is its state
    // and `foundInPart` the pages that it did find where it found some but not all.
    std::optional<QV_TASK_STATE> readWhereSurfFinds(const QvPaperInfo& model, QV_TASK_STATE quickState,
                                                    QV_TASK_STATE* notFound = nullptr,
                                                    std::vector<cv::RotatedRect>* foundInPart = nullptr) const {
        int startedAt = 0;
        QvMatcherScan scan;
        QV_TASK_STATE state = qvFindPagesForMatcher(paper, image, params, model, scan, &startedAt);
        if (foundInPart)
            *foundInPart = scan.foundInPart;
        QvPagesAgreement agreement;
        if (state == QV_TASK_STATE_SUCCESS)
            agreement = fitted(model);
        const int firstLevel = qvFirstSpeedLevel(model.modelPages);
        if (state == QV_TASK_STATE_SUCCESS && ! agreement.settled() && startedAt != firstLevel) {
            state = qvFindPagesForMatcherFrom(paper, image, params, model, firstLevel, scan);
            agreement = state == QV_TASK_STATE_SUCCESS ? fitted(model) : QvPagesAgreement{};
        }
        if (state != QV_TASK_STATE_SUCCESS) {
            if (notFound)
                *notFound = state;
            return std::nullopt;
        }
        if (! agreement.everyPageFitted())
            agreement = settledAtSlowerLevels(model, scan, agreement);
        qvQuickMatcherRecordResult(paper, model, quickState);
        const QV_TASK_STATE read = joinPagesAndDiscern(&agreement);
        return agreement.settled() || read != QV_TASK_STATE_SUCCESS ? read : doubtingUnsettledPages(agreement);
    }

    // A place where the fit finds no page at all may be a fast level's own roughness: later print runs 2.4 % taller
    // and in perspective, which no fit from the model's place settled, were found at a fast level too far off for the
    // fit, and refused; after a sheet before them, the quick matcher found them where that sheet lay, and they read
    // right. The slower levels, of many more keypoints, are asked in turn, and the first place that the fit settles
    // stands; where none does, the place found first. Where the fit did find the page but did not settle it, as on a
    // page of another grid under the same header, the slower levels find it where the faster did, at three times a
    // sheet's time and more, and are not asked.
    QvPagesAgreement settledAtSlowerLevels(const QvPaperInfo& model, QvMatcherScan& scan,
                                           const QvPagesAgreement& found) const {
        const QvPaperInfo rough = paper;
        for (int level = scan.foundAt - 1; level >= 0; --level) {
            if (qvFindPagesForMatcherAt(paper, image, params, model, level, scan) != QV_TASK_STATE_SUCCESS)
                continue;
            if (const QvPagesAgreement agreement = fitted(model); agreement.settled())
                return agreement;
        }
        paper = rough;
        return found;
    }

    // Where the SURF matcher finds no page either, the fit from where the model lies, which no sheet read before moves,
    // may still have put every page on its print: a light 1-bit scan of two pages keeps too little of their thin print
    // for any SURF level, and of the back, circles alone, too few of the model's corners for the fit to settle it. The
    // sheet is read there as where SURF finds a page that the fit does not settle: a page's choices stand only where it
    // settled or none of its questions is in doubt. A page that no fit is found for lies where the fit of a page that
    // settled carries it, since the pages started where the model's lie and are one sheet of paper: the back of a
    // dotted A3 sheet at 100 dpi, answer areas alone with another pupil's writing in them through a pupil's sheet,
    // kept too little print for SURF or the fit, and the sheet was refused as no page found while its front settled.
    // A reading that the checks refuse, or in which no page stands, is none, and neither is a place where the fit left
    // a page as it began.
    std::optional<QV_TASK_STATE> readWhereTheModelsPlaceFitEnds(const QvPaperInfo& model) const {
        if (! startWhereTheModelLies(model, 0))
            return std::nullopt;
        return readWhereTheFitEnds(model, FitStart{FitStart::From::ModelsPlace}.text());
    }

    // A page that holds next to no print, as the back of an A3 form that holds only its page number, gives SURF
    // nothing to find, and every level fails for it alone, while the fit from where the model lies may not reach a
    // front that SURF did find: a later print run 2.5 % taller and turned 1.4 degrees, or any sheet at 200 dpi through
    // a model of no known resolution, from which that fit starts at half the scale. The pages start where the front
    // pages found put them, the rest moved along as one sheet of paper with them, and are read where their fit ends
    // as where the fit from the model's place ends.
    std::optional<QV_TASK_STATE> readAlongThePagesFound(const QvPaperInfo& model,
                                                        const std::vector<cv::RotatedRect>& found) const {
        const std::vector<cv::Mat>& pageGrays = model.modelPages.pageGrayImgs;
        if (found.empty() || found.size() >= pageGrays.size() || model.pages.size() != pageGrays.size())
            return std::nullopt;
        std::vector<cv::RotatedRect> starts = found;
        for (std::size_t i = found.size(); i < pageGrays.size(); ++i)
            starts.push_back(qvMovedAlong(model.pages[i].position, pageGrays[i].size(), model.pages[0].position,
                                          found[0], pageGrays[0].size()));
        qvPageMatcherSetPagePos(paper, image.size(), starts, pageGrays);
        return readWhereTheFitEnds(model, L"从特征点匹配的页面位置对准结果：");
    }

    // The pages' fit from where `paper` holds them, read where it ends: none where a page is neither fitted nor
    // carried by a settled page, the checks refuse the reading or no page stands.
    std::optional<QV_TASK_STATE> readWhereTheFitEnds(const QvPaperInfo& model, const std::wstring& start) const {
        const QvPagesAgreement agreement =
            qvRefineMatchedPages(paper, image, model, scanViews(model), QvUnfittedPages::CarriedAlongASettledPage);
        if (! agreement.everyPagePlaced() || joinPagesAndDiscern(&agreement) != QV_TASK_STATE_SUCCESS ||
            std::ranges::none_of(pagesStanding(agreement), std::identity()))
            return std::nullopt;
        qvLog(start + L"未能精确对准，按此位置识别");
        return doubtingUnsettledPages(agreement);
    }

    // Where no road found the page, a reading that a try on the way made where the fit did not settle it is none: the
    // quick matcher from where the sheet before lay may read a page that no start of a sheet read alone reaches, and
    // the sheet would keep that reading's answers after one sheet and not after another.
    QV_TASK_STATE noPageFound(const QvPaperInfo& model, QV_TASK_STATE state) const {
        paper = {};
        paper.locateMethod = model.locateMethod;
        joined.release();
        return logged(kPagesFailed, state);
    }

    // Fits the pages from where they are, and tells how many of the model's corners agree with where they end.
    QvPagesAgreement fitted(const QvPaperInfo& model) const {
        return qvRefineMatchedPages(paper, image, model, scanViews(model));
    }

    // A place that the fit settled on may still be its own error, from a start too far off, which the checks then
    // refuse as another form. The refusal stands unless the page, found where the model lies, reads there, or, where
    // the fit began at the model's place as it lies and turned the page far, a fit begun turned as far as the far
    // starts are reads elsewhere: the fit reaches some 5 degrees, and a sheet turned 7 had settled 2 degrees short of
    // its place, at a share of the model's corners just enough to settle, where no question showed the model's print.
    // A page of another grid under the same header settles as the model lies, and is refused at once.
    QV_TASK_STATE checkedWhereTheModelLies(const QvPaperInfo& model, QV_TASK_STATE refused,
                                           bool fitBeganWhereTheModelLies) const {
        SetAside refusedReading;
        const Attempt own = quickWhereTheModelLies(model, refusedReading);
        if (own.settled && own.state == QV_TASK_STATE_SUCCESS)
            return own.state;
        if (fitBeganWhereTheModelLies && turnedFarFromTheModelsPlace(model, refusedReading.paper.pages)) {
            for (const float turn : {-kFarTurn, kFarTurn}) {
                const Attempt turned =
                    byFitting(model, {FitStart::From::ModelsPlace, turn}, &refusedReading.paper.pages);
                if (turned.settled && turned.state == QV_TASK_STATE_SUCCESS)
                    return turned.state;
            }
        }
        putBack(refusedReading);
        return refused;
    }

    // A sheet read alone has no sheet before, and its first fit begins where the model lies.
    static bool beganWhereTheModelLies(const FitStart& start, bool fromSheetBefore) {
        const bool modelsPlace =
            start.from == FitStart::From::ModelsPlace || (start.from == FitStart::From::LastPlace && ! fromSheetBefore);
        return modelsPlace && start.turn == 0 && start.moveAcross == 0 && start.moveDown == 0;
    }

    // A place refused that the quick matcher settled on from where the sheet before lay stands where, looking where the
    // model lies, it settles there too; another place that it settles on there is read as a sheet read alone reads it.
    // Where it settles nowhere, a sheet read alone would go on looking, and so does this one: nothing is returned then.
    std::optional<QV_TASK_STATE> quickRefusalChecked(const QvPaperInfo& model) const {
        SetAside refusedReading;
        const Attempt own = quickWhereTheModelLies(model, refusedReading);
        if (! own.settled) {
            keepIfAnotherForm(own);
            return std::nullopt;
        }
        if (own.atRefusedPlace)
            putBack(refusedReading);
        return own.state;
    }

    // A page that the fit could not settle may lie a row off at one end, where each question would find its
    // neighbour's options just where its own should be. Down a column, such a place comes to lie a row off only through
    // questions that it puts half a row off, which are found too far from where they should be; where it puts a whole
    // column a row off, the question at one end of it finds no row there. Either way one of the page's questions is in
    // doubt. The choices of a page that settled, or of which none is in doubt, stand as they were read.
    QV_TASK_STATE doubtingUnsettledPages(const QvPagesAgreement& agreement) const {
        const std::vector<bool> standing = pagesStanding(agreement);
        for (std::size_t page = 0; page < standing.size(); ++page) {
            if (agreement.pageSettled(page))
                continue;
            if (standing[page])
                qvLogf(L"页面%d未能精确对准，但其题目均在应在之处", page);
            else
                qvLogf(L"页面%d未能精确对准，其题目位置均存疑", page);
        }
        unsigned doubts = 0;
        unsigned doubted = 0;
        for (QvQuestionInfo& question : paper.questions) {
            if (! qvIsChoice(question.type))
                continue;
            if (const std::size_t page = pageOf(question); page >= standing.size() || ! standing[page]) {
                question.locationDoubt = true;
                question.locationQuality = 0;
                ++doubted;
            }
            doubts += question.locationDoubt ? 1 : 0;
        }
        paper.questionsDiffer |= doubted > 0;
        // A negative limit is none.
        if (params.maxLocationDoubt < 0 || doubts <= static_cast<unsigned>(params.maxLocationDoubt))
            return QV_TASK_STATE_SUCCESS;
        return logged(kReadingFailed, QV_TASK_STATE_TOO_MANY_DOUBTS);
    }

    // By page, whether its choices stand as they were read.
    std::vector<bool> pagesStanding(const QvPagesAgreement& agreement) const {
        std::vector<bool> noneInDoubt(paper.pagePos.size(), true);
        for (const QvQuestionInfo& question : paper.questions) {
            if (! qvIsChoice(question.type) || ! question.locationDoubt)
                continue;
            if (const std::size_t page = pageOf(question); page < noneInDoubt.size())
                noneInDoubt[page] = false;
        }
        std::vector<bool> standing;
        for (std::size_t page = 0; page < paper.pagePos.size(); ++page)
            standing.push_back(agreement.pageSettled(page) || noneInDoubt[page]);
        return standing;
    }

    // The page of the joined image that the question's area lies on; none (past the last) where it lies on none.
    std::size_t pageOf(const QvQuestionInfo& question) const {
        int page = 0;
        if (question.pos.empty() || ! qvFindOverlappingRect(question.pos.front(), paper.pagePos, &page))
            return paper.pagePos.size();
        return static_cast<std::size_t>(page);
    }

    struct Attempt {
        QV_TASK_STATE state = QV_TASK_STATE_PAGE_NOT_FOUND;
        bool settled = false;          // the reading is final
        bool fromSheetBefore = false;  // a fit begun where the sheet before lay, not where the model lies
        bool atRefusedPlace = false;   // settled where a reading was already refused, and not read again
        bool offModelPrint = false;    // refused as too few of its questions show the model's print

        // From where a sheet of another print run lay, a fit may settle squeezed between rows, where the checks refuse
        // the page: the sheet then depends on what was read before it, and is looked for as if read alone.
        bool refusedFromSheetBefore() const {
            return settled && state == QV_TASK_STATE_TOO_MANY_DOUBTS && fromSheetBefore;
        }
    };

    // A refused reading, kept aside while the quick matcher looks where the model lies.
    struct SetAside {
        QvPaperInfo paper;
        cv::Mat joined;
    };

    Attempt quickWhereTheModelLies(const QvPaperInfo& model, SetAside& refused) const {
        refused.paper = paper;
        std::swap(refused.joined, joined);
        return byQuickMatching(model, qvFindPagesWhereTheModelLies, /*fromSheetBefore=*/false, &refused.paper.pages);
    }

    void putBack(SetAside& refused) const {
        paper = std::move(refused.paper);
        joined = refused.joined;
    }

    // The quick matcher, looking where the model lies, is led to the page by the form's header and frame. Where it
    // found the page there, the fit did not settle it and too few of its questions show the model's print, the page
    // is another form's: every other road finds it by the same print, and pages of another grid under the same header
    // went through all of them, SURF's levels too, at up to eight times a sheet's time, to be refused in the end. The
    // reading is kept aside while a fit from where the model lies, which a sheet read alone tried before the quick
    // matcher, is tried in a batch after it; the quick matcher's failure is counted as the last road would count it.
    mutable std::optional<SetAside> anotherFormsReading = {};

    void keepIfAnotherForm(const Attempt& attempt) const {
        if (attempt.settled || ! attempt.offModelPrint)
            return;
        SetAside kept{.paper = paper, .joined = {}};
        std::swap(kept.joined, joined);
        anotherFormsReading = std::move(kept);
    }

    QV_TASK_STATE refusedAsAnotherForm(const QvPaperInfo& model, QV_TASK_STATE quickState) const {
        putBack(*anotherFormsReading);
        if (quickState != QV_TASK_STATE_SUCCESS)
            qvQuickMatcherRecordResult(paper, model, quickState);
        qvLog(L"快速匹配在标准试卷的位置找到的页面未能精确对准，其题目不显示标准试卷的印刷，是另一种试卷");
        return QV_TASK_STATE_TOO_MANY_DOUBTS;
    }

    // A sheet of a later print run is too unlike the last one for the quick matcher, but the fit finds it from the
    // same start. Only a fit that enough of the model's corners agree with, near where the page began, is taken.
    // One that settles where a reading was already refused is not read again.
    Attempt byFitting(const QvPaperInfo& model, const FitStart& startFrom,
                      const std::vector<QvPageLocation>* refusedAt = nullptr) const {
        bool aloneStart = true;
        if (! startAt(startFrom, model, aloneStart))
            return {};
        if (! aloneStart && ! withinReachOfTheModelsPlace(model, 2 * kMaxDriftFromLastPlace))
            return {};
        fittedFromTheModelsPlace |= beganWhereTheModelLies(startFrom, ! aloneStart);
        const std::vector<QvPageLocation> start = paper.pages;
        QvPagesAgreement agreement = qvRefineMatchedPages(paper, image, model, scanViews(model));
        if (aloneStart ? ! agreement.settled() : ! agreement.settledFromTheSheetBefore())
            return {};
        const double drift = largestDrift(start, paper.pages, model.modelPages);
        const DriftedPlace settled{paper.pages, std::ranges::min(agreement.shares)};
        const auto drifted = [&] {
            if (aloneStart && beganWhereTheModelLies(startFrom, false))
                modelsPlaceDrifted = settled;
            return Attempt{};
        };
        const bool farButSure = drift > kMaxDriftFromLastPlace && drift <= kMaxDriftOfASureFit &&
                                std::ranges::min(agreement.shares) >= kSureAgreeingShare;
        if (drift > kMaxDriftFromLastPlace && ! farButSure)
            return drifted();
        // From so far, the fit may rest a fraction of a pixel from where a fit from near the place rests, as the sheet
        // before or the quick matcher would start it, and an answer's doubt with it: it starts again from there.
        if (farButSure && ! (agreement = qvRefineMatchedPages(paper, image, model, scanViews(model))).settled())
            return drifted();
        if ((! aloneStart && (! withinReachOfTheModelsPlace(model, kMaxDriftFromLastPlace) ||
                              turnedFurtherThanFromTheModelsPlace(model, start))) ||
            fewerAgreeThanWhereTheModelsPlaceDrifted(model, startFrom, agreement))
            return {};
        if (refusedAt && largestDrift(*refusedAt, paper.pages, model.modelPages) < kSamePlace)
            return farButSure
                       ? drifted()
                       : Attempt{.state = QV_TASK_STATE_TOO_MANY_DOUBTS, .settled = true, .atRefusedPlace = true};
        // A place so far is no reading unless the page reads there; where it does not, nothing of it stays.
        std::optional<SetAside> unread;
        if (farButSure)
            unread = SetAside{.paper = paper, .joined = joined.clone()};
        const Attempt attempt{joinPagesAndDiscern(&agreement), true, ! aloneStart};
        qvLog(startFrom.text() + qvTaskStateText(attempt.state));
        if (! unread || attempt.state == QV_TASK_STATE_SUCCESS)
            return attempt;
        putBack(*unread);
        return drifted();
    }

    // A fit from where the model lies may settle too far from there to be taken, since nearer the fit's reach it may
    // settle a row off; a fit from a start further off, turned or where the quick matcher points, may then settle
    // elsewhere still, where fewer of the model's corners agree: a sheet lying 33 pixels off and turned 1.4 degrees,
    // which the fit from where the model lies settled on with four fifths of the corners agreeing, settled from 6
    // degrees away 2.6 degrees too far at a quarter, where 73 % of its questions showed the model's print, and 16 of
    // its answers were read from the rows next to theirs without a doubt. Of two such places, the one where more agree
    // is the likelier, and neither is taken: the page is looked for afresh.
    bool fewerAgreeThanWhereTheModelsPlaceDrifted(const QvPaperInfo& model, const FitStart& start,
                                                  const QvPagesAgreement& agreement) const {
        if (beganWhereTheModelLies(start, false) || ! modelsPlaceDrifted ||
            std::ranges::min(agreement.shares) >= modelsPlaceDrifted->share ||
            largestDrift(modelsPlaceDrifted->pages, paper.pages, model.modelPages) < kSamePlace)
            return false;
        qvLog(start.text() + L"所对准之处相符的角点少于从标准试卷的位置对准之处，不予采用");
        return true;
    }

    // A fit from where the sheet before lay is a shortcut only to a place that the fit from where the model lies, as
    // for a sheet read alone, could take too: light 1-bit sheets lying 35 to 45 pixels from there were refused alone
    // and settled after a sheet that lay between. Where the model's pages would not lie on the scan, or are drawn at
    // another scale than the sheet's, no such fit settles a page. A fit from a place further than twice the fit's
    // reach from the model's could not end within it. The model's place is drawn on the scan again for each ask: a
    // few rectangles scaled, no image work.
    bool withinReachOfTheModelsPlace(const QvPaperInfo& model, double reach) const {
        const std::optional<std::vector<QvPageLocation>> modelsPlace =
            qvPlacesWhereTheModelLies(image, model, scanViews(model));
        return modelsPlace && largestDrift(*modelsPlace, paper.pages, model.modelPages) <= reach;
    }

    // Whether `holds(i, modelsPage)` of any page `i`, against where the model's page lies on the scan; false where the
    // model's pages would not lie on it.
    template <class PageTest>
    bool anyPageAgainstTheModelsPlace(const QvPaperInfo& model, std::size_t pages, PageTest holds) const {
        const std::optional<std::vector<QvPageLocation>> modelsPlace =
            qvPlacesWhereTheModelLies(image, model, scanViews(model));
        if (! modelsPlace)
            return false;
        for (std::size_t i = 0; i < pages && i < modelsPlace->size(); ++i) {
            if (holds(i, (*modelsPlace)[i].position))
                return true;
        }
        return false;
    }

    // Whether a page of `pages` lies turned from where the model's lies by more than a shortcut may turn it.
    bool turnedFarFromTheModelsPlace(const QvPaperInfo& model, const std::vector<QvPageLocation>& pages) const {
        return anyPageAgainstTheModelsPlace(model, pages.size(), [&](std::size_t i, const cv::RotatedRect& modelsPage) {
            return qvTurnBetween(pages[i].position.angle, modelsPage.angle) > kMostShortcutTurn;
        });
    }

    // A fit from where the sheet before lay that turned the page far, and further than a fit from where the model lies
    // would have had to, may have come to rest short of the page's turn, where the fit from the model's place, as for
    // a sheet read alone, reaches it: a sheet turned 5 degrees, read after one turned 1.5 the other way, settled 1.5
    // degrees short with a quarter of the model's corners agreeing, where alone more than half agreed, and read 62 of
    // its 85 answers in doubt.
    bool turnedFurtherThanFromTheModelsPlace(const QvPaperInfo& model, const std::vector<QvPageLocation>& start) const {
        const std::size_t pages = std::min(start.size(), paper.pages.size());
        return anyPageAgainstTheModelsPlace(model, pages, [&](std::size_t i, const cv::RotatedRect& modelsPage) {
            const double settled = paper.pages[i].position.angle;
            const double turned = qvTurnBetween(settled, start[i].position.angle);
            return turned > kMostShortcutTurn && turned > qvTurnBetween(settled, modelsPage.angle);
        });
    }

    // A quick match that the fit does not settle is trusted only with few doubtful positions. One that settles where
    // a reading was already refused is not read again.
    Attempt byQuickMatching(const QvPaperInfo& model, PageFinder find, bool fromSheetBefore = false,
                            const std::vector<QvPageLocation>* refusedAt = nullptr) const {
        const LwTimer timer = LwTimer::started();
        Attempt attempt{find(paper, image, model, scanViews(model))};
        const int elapsedMs = timer.elapsedMs();
        if (attempt.state == QV_TASK_STATE_SUCCESS) {
            const QvPagesAgreement agreement = qvRefineMatchedPages(paper, image, model, scanViews(model));
            attempt.settled = fromSheetBefore ? agreement.settledFromTheSheetBefore() : agreement.settled();
            if (attempt.settled && refusedAt && largestDrift(*refusedAt, paper.pages, model.modelPages) < kSamePlace)
                return {.state = QV_TASK_STATE_TOO_MANY_DOUBTS, .settled = true, .atRefusedPlace = true};
            attempt.state = joinPagesAndDiscern(&agreement);
            attempt.offModelPrint = attempt.state == QV_TASK_STATE_TOO_MANY_DOUBTS && paper.offModelPrint;
        }
        if (! attempt.settled && attempt.state == QV_TASK_STATE_SUCCESS &&
            hasTooManyDoubts(paper, qvStudentIdIsDoubtful(paper.studentId)))
            attempt.state = QV_TASK_STATE_TOO_MANY_DOUBTS;
        qvLogf(L"快速匹配页面结果：%s，耗时: %d", qvTaskStateText(attempt.state), elapsedMs);
        return attempt;
    }

    // Answer areas are cut out where the model has them. Where one does not show the model's print, every one is in
    // doubt; where it lies on a page that the fit settled, the page is another form's, whose grid runs on under the
    // model's areas or whose areas lie elsewhere: pages of twice the model's rows, in 1-bit at 100 dpi, were read as
    // the model's ten questions with its three areas over the other form's further rows. On a page that no fit
    // settled, an area may lie a little off where the sheet's other page carried it.
    bool areasOffModelPrint(const cv::Mat& gray, const QvPagesAgreement* agreement) const {
        const std::optional<std::size_t> unlike = qvDoubtAnswerAreasOffModelPrint(paper.questions, gray, *reference);
        if (! unlike || ! agreement || ! agreement->pageSettled(pageOf(paper.questions[*unlike])))
            return false;
        paper.offModelPrint = true;
        return true;
    }

    // The readers of marks in red need three channels, and what is saved is always BGR. `agreement` tells which pages
    // the fit settled, where a road fitted them.
    QV_TASK_STATE joinPagesAndDiscern(const QvPagesAgreement* agreement = nullptr) const {
        const QV_TASK_STATE state = qvJoinPages(joined, paper.pagePos, image, paper, reference);
        if (state != QV_TASK_STATE_SUCCESS)
            return logged(kJoinFailed, state);
        return logged(kReadingFailed, failingOnException([&] {
                          cv::Mat gray;
                          if (joined.type() == CV_8UC1) {
                              // Grey made BGR and back is the same grey: the weights of the grey conversion add up
                              // to its whole unit.
                              gray = joined;
                              cv::cvtColor(gray, joined, cv::COLOR_GRAY2BGR);
                          } else {
                              gray = qvRequireGray(joined, "qvDiscernPaperInfo");
                          }
                          cv::Mat hidden;
                          const cv::Mat colour = withoutShadowsAndStreaks(gray, joined, hidden);
                          paper.scanKind = scanKind;
                          paper.scanSoftening = scanSoftening;
                          const QV_TASK_STATE read = qvReadJoinedPages(paper, colour, gray, params, mode, reference);
                          if (reference && read == QV_TASK_STATE_SUCCESS && areasOffModelPrint(gray, agreement))
                              return QV_TASK_STATE_TOO_MANY_DOUBTS;
                          doubtChoicesOffTheScan();
                          doubtPagesSlippedOffTheScan();
                          doubtPagesWithChoicesAstray();
                          if (! hidden.empty())
                              qvDoubtChoicesUnderStreaks(paper.questions, gray, hidden, scanKind);
                          return read;
                      }));
    }

    // An option past the scan's edge is white paper of the join's, against which the print of the options left on the
    // scan may pass for marks: down a column shifted off the foot of a dotted scan, a question read its three empty
    // options as filled where its mark lay past the edge. A question with an option there is in doubt.
    void doubtChoicesOffTheScan() const {
        const QvJoinedOnScan onTheScan(paper, image.size());
        const auto offTheScan = [&](const cv::Rect& rect) { return ! onTheScan.holds(rect); };
        for (QvQuestionInfo& question : paper.questions) {
            if (! qvIsChoice(question.type) || question.locationDoubt)
                continue;
            const std::vector<cv::Rect>& options = question.itemPos.empty() ? question.pos : question.itemPos;
            if (std::ranges::any_of(options, offTheScan)) {
                question.locationDoubt = true;
                question.locationQuality = 0;
            }
        }
    }

    // A page whose print runs off the scan may have been fitted a block of questions off its place, where its blocks
    // are alike but for their numbers: a sheet fed 6 cm high, its first block of twenty off the scan, settled with
    // the model's first block on its second and its last on the paper below its own last, and 77 of its 120 answers
    // were read from the block after theirs without a doubt, the last block's in doubt as if hidden. On a page so
    // placed, a choice on the scan that shows nothing printed where the model has print may mean just that, and every
    // choice of the page is in doubt.
    void doubtPagesSlippedOffTheScan() const {
        if (! reference || reference->modelPages.surfFeatures.empty() || paper.bareChoices.empty())
            return;
        const std::vector<QvPageFeature>& modelPages = reference->modelPages.surfFeatures.front();
        const QvJoinedOnScan onTheScan(paper, image.size());
        for (std::size_t page = 0; page < paper.pagePos.size() && page < modelPages.size(); ++page) {
            const std::optional<cv::Rect> print = printOf(modelPages[page], paper.pagePos[page]);
            if (! print || onTheScan.holds(*print) || ! showsABareChoiceOnTheScan(page, onTheScan))
                continue;
            qvLogf(L"页面%d的印刷超出扫描图像，其中有题目不显示印刷，其题目位置均存疑", page);
            doubtEveryChoiceOf(page);
        }
    }

    // A fit may settle a page squeezed along a column of rows alike, over two fifths of its corners agreeing, with both
    // ends of the column a row off: a column of twenty large circles in 1-bit at 100 dpi, fed a centimetre low, settled
    // 5 % short with 7 of its questions found away from their places, and 4 of the others read from the rows next to
    // theirs without a doubt. On a page so fitted, the questions between those found astray lie a row off too, where
    // each finds its neighbour's options just where its own should be. Of the sheets of every form drawn at random
    // that read, none had a tenth of its choices found astray and any answer standing.
    void doubtPagesWithChoicesAstray() const {
        if (paper.astrayChoices.size() < kMinAstrayChoices)
            return;
        std::vector<std::size_t> astray(paper.pagePos.size());
        std::vector<std::size_t> choices(paper.pagePos.size());
        for (const QvQuestionInfo& question : paper.questions) {
            if (const std::size_t page = pageOf(question); qvIsChoice(question.type) && page < choices.size())
                ++choices[page];
        }
        // The print check holds some where the model has them, and a question held so is no longer astray.
        for (const std::size_t i : paper.astrayChoices) {
            const QvQuestionInfo& question = paper.questions.at(i);
            if (const std::size_t page = pageOf(question); question.locationDoubt && page < astray.size())
                ++astray[page];
        }
        for (std::size_t page = 0; page < astray.size(); ++page) {
            if (astray[page] < kMinAstrayChoices || astray[page] < kAstrayShare * choices[page])
                continue;
            qvLogf(L"页面%d有%d道题目偏离其位置，其题目位置均存疑", page, astray[page]);
            doubtEveryChoiceOf(page);
        }
    }

    void doubtEveryChoiceOf(std::size_t page) const {
        for (QvQuestionInfo& question : paper.questions) {
            if (qvIsChoice(question.type) && pageOf(question) == page) {
                question.locationDoubt = true;
                question.locationQuality = 0;
            }
        }
        paper.questionsDiffer = true;
    }

    // Where the model page's print lies on the joined page at `place`, by its keypoints; none without any.
    static std::optional<cv::Rect> printOf(const QvPageFeature& modelPage, const cv::Rect& place) {
        if (modelPage.keypoints.empty())
            return std::nullopt;
        std::vector<cv::Point2f> points;
        for (const cv::KeyPoint& keypoint : modelPage.keypoints)
            points.push_back(keypoint.pt);
        return cv::boundingRect(points) + place.tl();
    }

    bool showsABareChoiceOnTheScan(std::size_t page, const QvJoinedOnScan& onTheScan) const {
        return std::ranges::any_of(paper.bareChoices, [&](std::size_t i) {
            const QvQuestionInfo& question = paper.questions.at(i);
            return ! question.pos.empty() && pageOf(question) == page && onTheScan.holds(question.pos.front());
        });
    }

    // The readers see the pages without the shadows of folds and the streaks that the scanner drew through them; the
    // joined image that is kept and shown stays as scanned. `gray` is the readers' own and is mended in place; the
    // colour image is mended in a copy, and the same as `joined` where there is nothing to mend. Where there are
    // streaks, `hidden` is `gray` with them wiped to the most ink that they may hide.
    cv::Mat withoutShadowsAndStreaks(cv::Mat& gray, const cv::Mat& colour, cv::Mat& hidden) const {
        if (! reference)
            return colour;
        const std::vector<QvPageShadow> shadows = qvShadowsOffTheModel(gray, paper, *reference, image.size());
        qvLiftShadows(gray, shadows);
        const std::vector<QvPageStreak> streaks = qvStreaksOffTheModel(gray, paper, *reference, shadows);
        if (shadows.empty() && streaks.empty())
            return colour;
        qvLogf(L"去除折痕阴影%d处，扫描条纹%d条", shadows.size(), streaks.size());
        if (! streaks.empty()) {
            hidden = gray.clone();
            qvWipeStreaks(hidden, streaks, LwcvStreakFill::Darker);
        }
        qvWipeStreaks(gray, streaks);
        cv::Mat mended = colour.clone();
        qvLiftShadows(mended, shadows);
        qvWipeStreaks(mended, streaks);
        return mended;
    }
};

std::set<int, std::greater<>> likelyResolutions(const cv::Mat& image, const QvDiscernParams& params) {
    std::set<int, std::greater<>> dpis;
    for (const QvLayoutCandidate& guess : qvGetPageLayouts(image, params.inputLayout, params.inputDpi, false))
        dpis.insert(guess.dpi);
    if (*dpis.rbegin() > kPageDpi)
        dpis.insert(kPageDpi);
    return dpis;
}

bool readExamCode(QvCodeResult& code, const cv::Mat& gray, int dpi) {
    qvLogf(L"预先识别试卷编号二维码，预测分辨率：%d", dpi);
    if (qvSizeAtPageDpi(gray.size(), dpi).empty())
        return false;
    const double scale = static_cast<double>(kPageDpi) / dpi;
    const auto read = [&] {
        cv::Mat scaled;
        cv::resize(gray, scaled, {}, scale, scale);
        return qvExamQrCodeDiscern(scaled, code) ? QV_TASK_STATE_SUCCESS : QV_TASK_STATE_PAPER_NUMBER_UNREAD;
    };
    return failingOnException(read) == QV_TASK_STATE_SUCCESS;
}

// A 1-bit mode that spreads grey into dots leaves a quarter or more of a page's black pixels standing alone, where
// strokes cut at a threshold leave a few in a hundred, even at 100 dpi. The dots are the scanner's own pixels at any
// resolution, so softened by a pixel or two such a scan is the grey that it stands for, and it is read as grey: the
// dots of tinted paper would otherwise pass for corners and for ink in every empty option.
constexpr double kMinDottedLoneShare = 0.25;
constexpr double kDotSoftening = 1.5;  // standard deviation, in pixels of the scan

// A scan whose three channels are alike everywhere, as a grey or 1-bit scan saved or loaded in colour is, holds its
// grey in each: read as its first channel, its page is found, fitted and cut out of one channel instead of three, and
// its joined page, made colour again, is the same to the bit. The check stops at the first row with tint in it, which
// a colour scan of a sheet soon has.
cv::Mat greyOfAlikeChannels(const cv::Mat& scan) {
    if (scan.type() != CV_8UC3 || ! lwcvIsGreyAllOver(scan))
        return scan;
    cv::Mat grey;
    cv::extractChannel(scan, grey, 0);
    return grey;
}

}  // namespace

QvReadableScan qvReadableScan(const cv::Mat& scan) {
    const cv::Mat grey = greyOfAlikeChannels(scan);
    if (! lwcvIsBilevel(grey))
        return {grey, QvScanKind::Grey};
    if (lwcvLoneBlackShare(grey) < kMinDottedLoneShare)
        return {grey, QvScanKind::Bilevel};
    QvReadableScan softened{{}, QvScanKind::Grey, kDotSoftening};
    cv::GaussianBlur(grey, softened.image, {0, 0}, kDotSoftening);
    return softened;
}

QV_TASK_STATE qvDiscernPaperFile(const std::wstring& path, cv::Mat& joined, QvPaperInfo& paper,
                                 const QvDiscernParams& params, QV_MARKING_MODE mode, const QvPaperInfo* model,
                                 bool useModel) {
    qvLog(L"正在识别：" + path);
    return qvDiscernPaper(qvLoadScan(path), joined, paper, params, mode, model, useModel);
}

QV_TASK_STATE qvDiscernPaper(const cv::Mat& image, cv::Mat& joined, QvPaperInfo& paper, const QvDiscernParams& params,
                             QV_MARKING_MODE mode, const QvPaperInfo* model, bool useModel) {
    paper = {};
    if (image.empty()) {
        qvLog(L"错误：图片文件无法读取或格式不支持");
        return QV_TASK_STATE_FILE_UNREADABLE;
    }
    if (model)
        paper.locateMethod = model->locateMethod;
    const QvReadableScan scan = qvReadableScan(image);
    const Recognition recognition{scan.image, joined,        paper, params, mode, useModel ? model : nullptr,
                                  scan.kind,  scan.softening};
    const bool matching = model && model->locateMethod == QV_LOCATE_BY_MATCHING;
    return failingOnException([&] { return matching ? recognition.byMatching(*model) : recognition.byMarks(); });
}

QV_TASK_STATE qvDiscernPaperInfo(QvPaperInfo& paper, const cv::Mat& joined, const QvDiscernParams& params,
                                 QV_MARKING_MODE mode, const QvPaperInfo* model) {
    return failingOnException([&] { return qvReadJoinedPages(paper, joined, params, mode, model); });
}

QV_TASK_STATE qvDiscernPageImages(const std::vector<cv::Mat>& pageImgs, cv::Mat& joined, QvPaperInfo& paper,
                                  const QvDiscernParams& params, QV_MARKING_MODE mode, const QvPaperInfo* model) {
    paper = {};
    paper.locateMethod = QV_LOCATE_BY_MATCHING;
    paper.layout = QV_PAGE_LAYOUT_UNKNOWN;
    paper.unlocated = false;
    paper.pagePos = qvJoinPageImages(joined, pageImgs);
    paper.pages.assign(pageImgs.size(), {.marks = {}, .position = {}, .score = 0, .kind = kQvLocatedPageKind});
    return qvDiscernPaperInfo(paper, joined, params, mode, model);
}

bool qvPreDiscernPaperNumberQrCode(QvPaperNumberInfo& number, const cv::Mat& image, const QvDiscernParams& params) {
    cv::Mat gray;
    if (image.empty() || ! lwcvToGray(image, gray))
        return false;
    const bool found = std::ranges::any_of(likelyResolutions(image, params),
                                           [&](int dpi) { return readExamCode(number.code, gray, dpi); });
    if (found)
        number.type = QV_PAPER_NUMBER_QR_CODE;
    return found;
}
