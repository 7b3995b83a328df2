#include "ocr/model_print_check.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <numeric>
#include <ranges>
#include <span>
#include <utility>

#include "imaging/image_helpers.h"
#include "imaging/masked_sums.h"
#include "ocr/grids/rects.h"
#include "ocr/model_marks.h"
#include "ocr/print_looks.h"
#include "ocr/question_numbers.h"
#include "ocr/questions/choice_band.h"
#include "ocr/questions/choice_question.h"
#include "platform/vector_clones.h"

namespace {

// Pixels of the joined page image, 100 to the inch.
constexpr int kMargin = kQvMarginAroundOptions;  // of print around a question's options that is compared too
constexpr int kMaxShift = 1;                     // the located options may be this far off their print
constexpr int kInteriorInset = kQvPencilInset;   // where the pupil's pencil goes, so print is not asked for
constexpr int kMinPrint = 20;                    // pixels of ink that a model question must have to be compared

// Of the grey levels around a question and the model's print there. Print runs of the form itself come to 0.75 and
// more; a grid of another pitch in the same frame stays near 0.5.
constexpr double kMinLikeness = 0.65;
// Pixels: the spread of a soft scan's print, as a standard deviation. A dotted scan is softened by a known spread,
// and its print is compared with the model's spread as far at most: spread further, the model's rows look like half
// rows in the same frame as much as like its own, and a page of twice the rows under the same header had passed.
constexpr double kSoftScanBlur = 1;
// A 1-bit scan set light keeps print only where it was darkest, so that its lines break up into dashes: where it has
// less than this share of the model's ink around a question, or where the model was framed on a 1-bit scan and its
// print may have broken up too, it is spread as the soft look is and compared with that, and passes with less
// likeness. Real sheets scanned so keep 0.45 to 0.7 of the ink; 1-bit scans that were not set light keep 0.85 and
// more, and a page of twice the rows in the same frame more than the model has. Ungated, that page passed at a
// likeness of 0.55; gated, no foreign page passed at 0.45.
constexpr double kBrokenPrintShare = 0.75;
constexpr double kMinBrokenPrintLikeness = 0.6;

// Pencil is darker than the print of a form printed in a colour, and a mark that runs over an option's ring would
// outweigh all the print around it, on the sheet as on a model that is a pupil's sheet; so where the print is lighter
// than this, any level darker than the print's own counts as the print's. That level is the darkest of an option's
// ring, as most of a question's options show it, on the model and on the sheet each.
constexpr int kPencilLikePrint = 100;

// Of the model's ink around a question. Where a sheet has less, nothing is printed there at all (hidden, cut off or
// left blank), and the place says neither that the sheet is the model's form nor that it is another. Rows hidden
// under white paper keep a tenth at most, from the edges of their neighbours; another grid has more than a fifth.
constexpr double kBareShare = 0.15;

// A page that shows the model's print only faintly is no sheet of the form, even where that print lies just where the
// model's does: the blank back of a filled-in sheet, whose front shows through the paper mirrored, holds a form whose
// columns of boxes mirror onto themselves. Summed over the pixels around the questions where no pencil goes, the print
// keeps about a third of the model's darkness through the paper, and three fifths and more on sheets scanned light,
// flat, yellowed or out of focus, through a model scanned so or in uneven light too. A 1-bit scan cuts such print
// away, or keeps it black.
constexpr double kMinPrintDarkness = 0.45;  // of the model's

// A page on which no more than half of the model's questions show its print, the others showing nothing or another
// print, is a form of fewer questions under the same header, not a sheet of the model's own form with rows hidden
// under paper: a strip stuck over a sheet, or a fold under its foot, hides a few rows. Such pages were taken with the
// rows that they lack in doubt.
constexpr double kFewestShowingThePrint = 0.5;  // of the questions compared: more than this share must show it

// Where one more option would follow a question's last, or come before its first: the model has nothing at all
// printed there, as far around as this many pixels, before a sheet's print there tells another grid.
constexpr int kBlankAround = 4;
constexpr int kMaxBlankInk = 2;  // pixels
// Where the model has print there instead, a frame's line say, the sheet must show it too. The line was not located
// with the options, so it may lie further off them than their own print, and this little of it compares less well:
// print runs of the form come to 0.6 and more, the ring of a fifth option printed there to 0.2 at most.
constexpr int kAfterLastShift = 3;
constexpr double kMinLikenessAfterLast = 0.4;
// Of the ring of the sheet's own option beside the place of one more and the place: as the sheet's own print, alike
// in its blur and its dots, an option more shows far more than the model's likeness. Dotted, at that likeness, the
// numbers and letters before the first option passed for one.
constexpr double kMinLikenessOfOwnRing = 0.85;

// The same holds of a grid with more questions at the same pitch, where the model's columns of questions (or rows of
// them) end, and of one with fewer, which ends early: its last question that shows any print is followed by what
// follows the model's last (a frame's line, say), and nothing is printed after it. A run is three questions or more,
// each this close to the last one's step from the one before, and a page is another form's where most of the
// model's runs end otherwise than the model's, two at least. A pencil mark beside one of them says nothing of the
// others, and rows hidden under white paper show no frame's line. A form's rows lie a pixel or two off their pitch
// where they were found on its print, more where one drawn area meets the next.
constexpr int kMinPitchTolerance = 1;     // pixels
constexpr double kPitchTolerance = 0.15;  // of the step
constexpr int kMinRunsEndingOtherwise = 2;
// The likeness of one question's print on the model to another's, from which the two count as the same print, so that
// the one need not be looked for where the other is not.
constexpr double kSamePrint = 0.95;
// Around the place of one more question: the question before it is further off than this at the narrowest gaps.
constexpr int kRunEndAround = 2;  // pixels

// A grid of another pitch under the same header has its own questions near many of the model's, and each of the
// model's is located on the nearest of them, so that the steps from one located question to the next along a run
// jump by the difference of the two pitches; around each option, its print is the model's. A print run of the form
// keeps each step to within its size, 3 % at most, and a pixel of locating at each end. Of the forms' own sheets that
// read, a quarter of a page's steps at most lie further off than that, on dotted scans at 100 dpi, and seven in ten
// on one that its doubts refuse; where the letters moved into the circles or out of them, three quarters and more.
constexpr int kMinStepTolerance = 2;     // pixels
constexpr double kStepTolerance = 0.05;  // of the step
constexpr double kMostStepsOff = 0.5;    // of a page's steps between questions that show print
constexpr int kMinStepsOff = 3;

// A grid boxed in blocks of fewer rows than the model's, under the same header, leaves a gap between its blocks where
// the model's run goes on: a question there shows nothing printed at all, between two that show the model's print,
// and those after the gap are the sheet's next block, a row further on. White paper over a single row would show one
// such gap; no own sheet showed any. Where the sheet's blocks are framed, the gap shows their frames' lines instead,
// and the block after it lies part of a row off the model's rows, so that the step into the gap or out of it jumps by
// a large part of a step; own sheets showed two such only where every answer was in doubt.
constexpr int kMinGapsInRuns = 2;
constexpr double kJumpAtAGap = 0.25;  // of the step

// The pixels of `gray` that count as ink.
int inkCountOf(const cv::Mat& gray, int floor = 0) {
    const LwcvHistogram counts = lwcvHistogram(gray);
    const int darkest = qvDarkestInkOf(counts, gray.total(), floor);
    return std::accumulate(counts.begin(), counts.begin() + std::max(darkest + 1, 0), 0);
}

// Whether more than `most` pixels of `gray` lie at `darkest` or darker. Most places of options show their print in
// their first rows, so the count stops there.
bool hasMoreInkThan(const cv::Mat& gray, int darkest, int most) {
    int seen = 0;
    for (int y = 0; y < gray.rows; ++y) {
        const uchar* row = gray.ptr<uchar>(y);
        for (int x = 0; x < gray.cols; ++x) {
            if (row[x] <= darkest && ++seen > most)
                return true;
        }
    }
    return false;
}

void clearPart(cv::Mat1b& mask, const cv::Rect& part) {
    for (int y = part.y; y < part.br().y; ++y)
        std::fill_n(mask[y] + part.x, part.width, 0);
}

// The options with the print around them that is compared.
cv::Rect comparedArea(const std::vector<cv::Rect>& options) {
    return qvAroundOptions(options);
}

using Look = QvPrintLook;

// A patch of the model's print, and where the pencil may be: `pencilFree` is 255 where it does not go and 0 where
// it may, so that a level masked with it is the level or 0. Levels below `floor` are taken as `floor`, on the
// model as on the sheet. A soft scan, out of focus or smoothed, spreads print a pixel wide over three, so that it
// looks less like the model's own than another grid does; the print as such a scan shows it is compared there too.
struct Patch {
    cv::Mat source;  // part of the model's page, which a blur sees around it
    Look sharp;
    Look soft;  // made at once for the model's questions, which are compared on every sheet; else when needed
    cv::Mat1b pencilFree;
    int ink = 0;  // pixels
    int floor = 0;
    bool oneBit = false;  // the model was framed on a 1-bit scan, whose print may have broken up as a sheet's
};

// `gray` is part of the model's page.
Patch patchOf(const cv::Mat& gray, const cv::Mat1b& pencilFree, int ink, int floor) {
    return {gray, qvPrintLookOf(gray, pencilFree, floor), {}, pencilFree, ink, floor};
}

Look softLookOf(const Patch& patch, double spread = kSoftScanBlur) {
    if (! patch.soft.gray.empty() && spread == kSoftScanBlur)
        return patch.soft;
    cv::Mat soft;
    cv::GaussianBlur(patch.source, soft, {}, spread);
    return qvPrintLookOf(soft, patch.pencilFree, patch.floor);
}

Patch withSoftLook(Patch patch) {
    patch.soft = softLookOf(patch);
    return patch;
}

// The darkest level of an option's rectangle outside the part where the pencil goes.
int darkestOfRing(const cv::Mat& option) {
    const int inside = std::max(option.cols - 2 * kInteriorInset, 0);
    uchar darkest = UCHAR_MAX;
    for (int y = 0; y < option.rows; ++y) {
        const uchar* row = option.ptr<uchar>(y);
        const bool across = y < kInteriorInset || y >= option.rows - kInteriorInset || inside == 0;
        const int skipped = across ? 0 : inside;
        const int before = across ? option.cols : kInteriorInset;
        darkest = std::min(darkest, *std::min_element(row, row + before));
        if (! across)
            darkest = std::min(darkest, *std::min_element(row + before + skipped, row + option.cols));
    }
    return darkest;
}

// The upper middle of `values`, none of none.
std::optional<int> upperMiddleOf(std::vector<int> values) {
    if (values.empty())
        return std::nullopt;
    const auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
    std::ranges::nth_element(values, middle);
    return *middle;
}

// The level below which the grey counts as `options`' print, or 0 where the print is as dark as pencil: the upper
// middle of the darkest levels of their rings, which a mark on a ring or two leaves alone.
int printFloorOf(const cv::Mat& gray, const std::vector<cv::Rect>& options) {
    std::vector<int> darkest;
    for (const cv::Rect& option : options) {
        if ((option & cv::Rect({}, gray.size())) != option || option.empty())
            return 0;
        darkest.push_back(darkestOfRing(gray(option)));
    }
    const std::optional<int> middle = upperMiddleOf(std::move(darkest));
    return ! middle || *middle <= kPencilLikePrint ? 0 : *middle;
}

// How far below the paper the print lies, summed over the pixels of a patch where `pencilFree` is set: a blur
// spreads print over more pixels and keeps the sum. The paper is the lightest level of each column of the patch, as
// uneven light leaves it there; every column of a question's patch crosses the paper around its options.
LW_VECTOR_CLONES std::int64_t darknessOf(const cv::Mat& gray, const cv::Mat1b& pencilFree) {
    std::vector<uchar> paper(gray.ptr<uchar>(0), gray.ptr<uchar>(0) + gray.cols);
    for (int y = 1; y < gray.rows; ++y) {
        const uchar* level = gray.ptr<uchar>(y);
        for (int x = 0; x < gray.cols; ++x)
            paper[x] = std::max(paper[x], level[x]);
    }
    std::int64_t darkness = 0;
    for (int y = 0; y < gray.rows; ++y) {
        const uchar* level = gray.ptr<uchar>(y);
        const uchar* free = pencilFree[y];
        int row = 0;
        for (int x = 0; x < gray.cols; ++x)
            row += (paper[x] - level[x]) & free[x];
        darkness += row;
    }
    return darkness;
}

// The places of one more option beside a question's.
enum class End { AfterLast, BeforeFirst };
constexpr std::array kEnds{End::AfterLast, End::BeforeFirst};

}  // namespace

struct QvQuestionPrint {
    Patch options;
    std::vector<bool> printedAt;       // by option: whether the model shows ink there, which a sheet must show too
    LwcvHistogram pencilFreeLevels{};  // of the options' patch as the model's page has it, where no pencil goes
    std::int64_t darkness = 0;         // of its print there
    // At the places of one more option, after the last and before the first: blank, or what is printed around it.
    struct Beyond {
        bool blank = false;
        bool onTint = false;  // blank, on a tint darker than the paper around it
        // After the last, blank, with a number printed one step further on: a question's in the next column.
        bool beforeANumber = false;
        Patch print;  // where anything is
    };
    std::array<Beyond, kEnds.size()> beyond;
    Patch option;  // the ring of one of the options that no pencil fills on the model, where there is one
    std::vector<Patch> eachOption;  // by option, its ring where no pencil fills it on the model
};

namespace {

// Where one more option would follow the last, or come before the first, at the options' pitch.
std::optional<cv::Rect> placeBeyond(const std::vector<cv::Rect>& options, End end) {
    if (options.size() < 2)
        return std::nullopt;
    if (end == End::BeforeFirst)
        return options.front() - (options[1].tl() - options.front().tl());
    const cv::Rect& last = options.back();
    return last + (last.tl() - options[options.size() - 2].tl());
}

// The ink at `place` and `around` it, in pixels; unknown where that leaves the image.
std::optional<int> inkAt(const cv::Mat& gray, const cv::Rect& place, int around, int floor) {
    const cv::Rect counted = qvGrowRect(place, around);
    if ((counted & cv::Rect({}, gray.size())) != counted)
        return std::nullopt;
    return inkCountOf(gray(counted), floor);
}

// Around the place looked at for a number, in pixels: a line of a heading or a title, joined up, runs out of it.
constexpr int kNumberReach = 24;
const cv::Size kJoiningDigits{5, 3};  // and the letters of a line

// Whether all the model's print at `place`, joined into the digits and words that it belongs to, is of a number's size.
bool printsANumberAt(const cv::Mat& gray, const cv::Rect& place, int floor) {
    const cv::Rect region = qvGrowRect(place, kNumberReach);
    if ((region & cv::Rect({}, gray.size())) != region)
        return false;
    const int darkest = qvDarkestInkOf(lwcvHistogram(gray(region)), region.area(), floor);
    const cv::Mat1b ink = gray(region) <= darkest;
    const cv::Rect looked = place - region.tl();
    bool any = false;
    for (const cv::Rect& box : qvJoinedInkBoxes(ink, kJoiningDigits)) {
        if ((box & looked).empty())
            continue;
        if (! qvIsANumbersBox(box, ink))
            return false;
        any = true;
    }
    return any;
}

// Whether the model prints a number one step on from the place after the last option: in a second column of rows,
// or under a column in the next row of them, the number of a question beside which a pupil may write an answer. A
// heading that follows a block there is no number.
bool printsANumberOneStepOn(const cv::Mat& gray, const std::vector<cv::Rect>& options, int floor) {
    const std::optional<cv::Rect> after = placeBeyond(options, End::AfterLast);
    if (! after)
        return false;
    const cv::Rect oneStepOn = *after + (options.back().tl() - options[options.size() - 2].tl());
    return inkAt(gray, oneStepOn, 0, floor).value_or(0) >= kMinPrint && printsANumberAt(gray, oneStepOn, floor);
}

// 0 inside the options, where a pupil's pencil may go.
cv::Mat1b pencilFreeIn(const cv::Rect& area, const std::vector<cv::Rect>& options) {
    cv::Mat1b pencilFree(area.size(), 255);
    for (const cv::Rect& item : options) {
        const cv::Rect inside = item - area.tl() - cv::Point(-kInteriorInset, -kInteriorInset) -
                                cv::Size(2 * kInteriorInset, 2 * kInteriorInset);
        if (! inside.empty())
            clearPart(pencilFree, inside & cv::Rect({}, pencilFree.size()));
    }
    return pencilFree;
}

// A pupil's mark spreads over its option's ring and a little past it, so on a model that is a pupil's sheet, the
// whole place of an option filled in, and as far around it as the pencil's part lies inside it, is the pencil's and
// not the print's. `area` is the part of the page image that `pencilFree` covers, `filled` says which `options` are.
void clearFilledOptions(cv::Mat1b& pencilFree, const cv::Rect& area, const std::vector<cv::Rect>& options,
                        const std::vector<bool>& filled) {
    for (std::size_t i = 0; i < options.size(); ++i) {
        if (filled[i])
            clearPart(pencilFree,
                      (qvGrowRect(options[i], kInteriorInset) - area.tl()) & cv::Rect({}, pencilFree.size()));
    }
}

// Of a patch of the model's page: whether it was framed on a 1-bit scan, as most of its pixels are black or white.
bool isOneBit(const cv::Mat& gray) {
    constexpr double kMinBlackOrWhite = 0.9;  // of its pixels; the framing's interpolation greys the edges
    int extremes = 0;
    for (int y = 0; y < gray.rows; ++y) {
        const uchar* row = gray.ptr<uchar>(y);
        for (int x = 0; x < gray.cols; ++x)
            extremes += row[x] == 0 || row[x] == UCHAR_MAX ? 1 : 0;
    }
    return extremes >= kMinBlackOrWhite * static_cast<double>(gray.total());
}

// An option whose place shows no ink at all where the model's shows its ring, or a pupil's mark, lies under white
// paper, a band that a scan left inside its edge or a fold: no mark there can be seen, and its question is in doubt.
// An option left empty still shows its ring, and one filled in its pencil.
constexpr int kMinOptionPrint = 10;  // pixels of ink at an option's place on the model
constexpr int kOptionPlaceMargin = kMaxShift + 1;

cv::Rect optionPlace(const cv::Rect& option, const cv::Size& page) {
    return qvGrowRect(option, kOptionPlaceMargin) & cv::Rect({}, page);
}

// By option, whether its place on the page image `gray` shows more than `most` pixels of ink, as the levels of
// `area`, the question's, tell ink from paper.
std::vector<bool> inkAtOptions(const cv::Mat& gray, const cv::Rect& area, const std::vector<cv::Rect>& options,
                               int floor, int most) {
    const int darkest = qvDarkestInkOf(lwcvHistogram(gray(area)), gray(area).total(), floor);
    std::vector<bool> shown;
    for (const cv::Rect& option : options)
        shown.push_back(hasMoreInkThan(gray(optionPlace(option, gray.size())), darkest, most));
    return shown;
}

std::vector<bool> printedAt(const cv::Mat& gray, const cv::Rect& area, const std::vector<cv::Rect>& options,
                            int floor) {
    return inkAtOptions(gray, area, options, floor, kMinOptionPrint - 1);
}

// Whether an option that the model shows printed shows nothing at all on the sheet. A located question lies on the
// page image, so every option's place does.
bool showsABareOption(const QvQuestionInfo& located, const QvQuestionPrint& print, const cv::Mat& gray, int floor) {
    if (print.printedAt.size() != located.itemPos.size())
        return false;
    const cv::Rect area = comparedArea(located.itemPos) & cv::Rect({}, gray.size());
    if (area.empty())
        return false;
    const std::vector<bool> shown = inkAtOptions(gray, area, located.itemPos, floor, kMaxBlankInk);
    for (std::size_t i = 0; i < shown.size(); ++i) {
        if (print.printedAt[i] && ! shown[i])
            return true;
    }
    return false;
}

// An option's ring with this much around it, where no pencil goes.
constexpr int kRingMargin = 1;  // pixels

// The ring of the option at `option` on the page image `gray`, where no pencil fills it; empty where too little of a
// ring is printed, or it leaves the image.
Patch ringAt(const cv::Mat& gray, const cv::Rect& option) {
    const cv::Rect around = qvGrowRect(option, kRingMargin);
    if ((around & cv::Rect({}, gray.size())) != around)
        return {};
    const int floor = printFloorOf(gray, {option});
    const int ink = inkCountOf(gray(around), floor);
    return ink >= kMinPrint ? patchOf(gray(around), pencilFreeIn(around, {option}), ink, floor) : Patch{};
}

// A row on a grey band: the paper of a place is tinted where its white is this much darker than that of the paper as
// far around it as it is high, which reaches the rows above and below.
constexpr double kTintShareOfWhite = 0.95;

bool liesOnATint(const cv::Mat& gray, const cv::Rect& place) {
    const cv::Rect around = qvGrowRect(place, place.height) & cv::Rect({}, gray.size());
    const auto whiteOf = [&](const cv::Rect& part) { return qvPaperWhite(lwcvHistogram(gray(part)), part.area()); };
    return whiteOf(place) < kTintShareOfWhite * whiteOf(around);
}

// `options` are places on the page image `gray`.
std::shared_ptr<const QvQuestionPrint> printOn(const cv::Mat& gray, const std::vector<cv::Rect>& options) {
    const cv::Rect area = comparedArea(options);
    if ((area & cv::Rect({}, gray.size())) != area)
        return nullptr;
    const int floor = printFloorOf(gray, options);
    const int ink = inkCountOf(gray(area), floor);
    if (ink < kMinPrint)
        return nullptr;
    auto print = std::make_shared<QvQuestionPrint>();
    const std::vector<bool> filled = qvFilledInOptions(gray, options);
    cv::Mat1b pencilFree = pencilFreeIn(area, options);
    clearFilledOptions(pencilFree, area, options, filled);
    print->options = withSoftLook(patchOf(gray(area), pencilFree, ink, floor));
    print->options.oneBit = isOneBit(gray(area));
    print->printedAt = printedAt(gray, area, options, floor);
    print->pencilFreeLevels = qvLevelsWhere(gray(area), print->options.pencilFree);
    print->darkness = darknessOf(gray(area), print->options.pencilFree);
    for (std::size_t k = 0; k < options.size(); ++k)
        print->eachOption.push_back(filled[k] ? Patch{} : ringAt(gray, options[k]));
    const auto ring = std::ranges::find_if(print->eachOption, [](const Patch& p) { return ! p.pencilFree.empty(); });
    if (ring != print->eachOption.end())
        print->option = *ring;
    for (const End end : kEnds) {
        QvQuestionPrint::Beyond& beyond = print->beyond[static_cast<std::size_t>(end)];
        const std::optional<cv::Rect> place = placeBeyond(options, end);
        // Off the page is neither blank nor printed.
        const int inkThere = place ? inkAt(gray, *place, kBlankAround, floor).value_or(-1) : -1;
        beyond.blank = inkThere >= 0 && inkThere <= kMaxBlankInk;
        beyond.onTint = beyond.blank && liesOnATint(gray, *place);
        beyond.beforeANumber = beyond.blank && end == End::AfterLast && printsANumberOneStepOn(gray, options, floor);
        if (inkThere >= kMinPrint) {
            const cv::Mat around = gray(qvGrowRect(*place, kBlankAround));
            beyond.print = withSoftLook(patchOf(around, cv::Mat1b(around.size(), 255), inkThere, floor));
        }
    }
    return print;
}

// A model question's options on their page of the model, as they were placed: on a lattice fitted to all the questions
// of their area. On a model whose print lies a little turned in its frame, the rows at the lattice's ends lie a pixel
// or two off their print, as a sheet's options, found on their own print, do not: held against the model's print at the
// lattice, even the model's own scan looked unlike it there. Where the options' print lies further from them, beyond
// the shift that every comparison allows, than most of the model's questions' print lies from theirs, and the search
// for them on the model is sure, they are held against it where it lies. The rest stay: the search's edges may lie a
// pixel off the lattice's all over, and held where the search put them, questions a pixel off had let the real form's
// page of half-height rows, dotted at 100 dpi, pass for its own.
struct ModelPlace {
    QvOptionsOnPage placed;
    std::optional<std::vector<cv::Rect>> onPrint;
    cv::Point moved;  // from the placed options to their print
};

std::vector<int> keyOf(const QvOptionsOnPage& on) {
    std::vector<int> key{on.page};
    for (const cv::Rect& option : on.options)
        key.insert(key.end(), {option.x, option.y, option.width, option.height});
    return key;
}

ModelPlace placeOf(const QvOptionsOnPage& on, const QvPaperInfo& model) {
    ModelPlace place{on, std::nullopt, {}};
    QvQuestionInfo question;
    qvPlaceChoiceOptions(question, on.options);
    if (qvRelocateChoiceQuestion(question, model.modelPages.pageGrayImgs[on.page]) && ! question.locationDoubt) {
        place.moved = qvOptionsBounds(question.itemPos).tl() - qvOptionsBounds(on.options).tl();
        place.onPrint = std::move(question.itemPos);
    }
    return place;
}

// The move from their places to their print that most of the model's questions share, axis by axis.
cv::Point usualMoveOf(const std::vector<std::optional<ModelPlace>>& places) {
    std::vector<int> across;
    std::vector<int> down;
    for (const std::optional<ModelPlace>& place : places) {
        if (place && place->onPrint) {
            across.push_back(place->moved.x);
            down.push_back(place->moved.y);
        }
    }
    return {upperMiddleOf(std::move(across)).value_or(0), upperMiddleOf(std::move(down)).value_or(0)};
}

enum class Likeness { Alike, Unlike, Bare };

// Where the print's likeness tells the form's own sheets, a soft scan's print is compared too; where it tells where
// another grid goes on, or where the model's own runs end, a soft scan says only less, and needs no second look.
enum class Looks { SharpOrSoft, Sharp };

// Where a patch of the model's print lies on the sheet, unshifted, for options located at `located`.
cv::Rect placeOn(const Patch& print, const cv::Rect& located) {
    const cv::Size size = print.pencilFree.size();
    const cv::Point middle = (located.tl() + located.br()) / 2;
    return {middle - cv::Point(size.width / 2, size.height / 2), size};
}

// The same where all of it lies on the sheet `gray`; none where some of it does not.
std::optional<cv::Rect> placeOnSheet(const Patch& print, const cv::Rect& located, const cv::Mat& gray) {
    const cv::Rect place = placeOn(print, located);
    return (place & cv::Rect({}, gray.size())) == place ? std::optional(place) : std::nullopt;
}

// A 1-bit page is black or white but where joining it interpolated: black is below this level, where a level's top
// bit is clear.
constexpr int kBlack = 128;

// The pixels of `sheet` below kBlack where `pencilFree` is set, eight at a time. As `pencilFree` is 0 or 255, the top
// bit of each byte of a word of the sheet's levels inverted and masked with it says whether its pixel counts, and a
// product adds those up in the top byte.
std::int64_t blackWhere(const cv::Mat& sheet, const cv::Mat1b& pencilFree) {
    constexpr std::uint64_t kTopBits = 0x8080808080808080;
    constexpr std::uint64_t kEveryByte = 0x0101010101010101;
    constexpr int kBytes = sizeof(std::uint64_t);
    static_assert(kBlack == 0x80);
    std::int64_t count = 0;
    for (int y = 0; y < sheet.rows; ++y) {
        const uchar* levels = sheet.ptr<uchar>(y);
        const uchar* free = pencilFree[y];
        int x = 0;
        for (; x + kBytes <= sheet.cols; x += kBytes) {
            std::uint64_t level = 0;
            std::uint64_t freeness = 0;
            std::memcpy(&level, levels + x, kBytes);
            std::memcpy(&freeness, free + x, kBytes);
            count += static_cast<std::int64_t>(((~level & freeness & kTopBits) >> (CHAR_BIT - 1)) * kEveryByte >>
                                               ((kBytes - 1) * CHAR_BIT));
        }
        for (; x < sheet.cols; ++x)
            count += (~levels[x] & free[x]) >> (CHAR_BIT - 1);
    }
    return count;
}

// The level below which as much of the model's print around the located questions lies as the 1-bit sheet has black
// there, where no pencil goes: what the sheet's scanner would have turned black of the model. 0 for none.
int oneBitCutOf(const std::vector<std::shared_ptr<const QvQuestionPrint>>& prints,
                const std::vector<QvQuestionInfo>& located, const cv::Mat& gray) {
    LwcvHistogram model{};
    std::int64_t black = 0;
    for (std::size_t i = 0; i < prints.size(); ++i) {
        if (! prints[i])
            continue;
        const Patch& print = prints[i]->options;
        const std::optional<cv::Rect> place = placeOnSheet(print, qvOptionsBounds(located[i].itemPos), gray);
        if (! place)
            continue;
        std::ranges::transform(model, prints[i]->pencilFreeLevels, model.begin(), std::plus());
        black += blackWhere(gray(*place), print.pencilFree);
    }
    return lwcvLevelAtRank(model, black);
}

// The level of `oneBitCutOf`, found when a question first needs it: most sheets' questions show the print before.
class OneBitCut {
public:
    OneBitCut(const std::vector<std::shared_ptr<const QvQuestionPrint>>& prints,
              const std::vector<QvQuestionInfo>& located, const cv::Mat& gray)
        : prints_(prints), located_(located), gray_(gray) {}

    int level() {
        if (! level_)
            level_ = oneBitCutOf(prints_, located_, gray_);
        return *level_;
    }

private:
    const std::vector<std::shared_ptr<const QvQuestionPrint>>& prints_;
    const std::vector<QvQuestionInfo>& located_;
    const cv::Mat& gray_;
    std::optional<int> level_;
};

struct Comparison {
    int maxShift = kMaxShift;
    double minLikeness = kMinLikeness;
    int sheetFloor = 0;
    Looks looks = Looks::SharpOrSoft;
    QvScanKind scanKind = QvScanKind::Grey;
    OneBitCut* oneBitCut = nullptr;  // of a 1-bit sheet
    double softSpread = kSoftScanBlur;
};

// `part` of a sheet spread as the soft look of the model's print is, with what lies around it.
cv::Mat spread(const cv::Mat& gray, const cv::Rect& part) {
    const cv::Rect seen = qvGrowRect(part, cvCeil(3 * kSoftScanBlur)) & cv::Rect({}, gray.size());
    cv::Mat soft;
    cv::GaussianBlur(gray(seen), soft, {}, kSoftScanBlur);
    return soft(part - seen.tl());
}

// The model's print as a 1-bit scanner that turns black what lies below `level` would keep it. A thin line of a light
// form goes whole or stays whole by where it falls on the scanner's pixels, so the sheet's and this differ line by
// line, and are compared sharp and spread.
Patch cutAt(const Patch& print, int level) {
    return patchOf(lwcvOneBitBelow(print.source, level), print.pencilFree, print.ink, 0);
}

// The last looks of a 1-bit sheet's `place` on `gray`, with `ink` pixels of ink, whose print neither sharp nor soft
// showed: spread where its print or the model's may have broken up, then against the model's print as its own mode
// would have cut it. `showsAtAnyShift(look, sheet, minLikeness)` tries every shift of the location within `place`.
template <class ShiftSearch>
bool oneBitSheetShows(const Patch& print, const Look& soft, int ink, const cv::Mat& gray, const cv::Rect& place,
                      Comparison comparison, const ShiftSearch& showsAtAnyShift) {
    cv::Mat spreadPlace;
    const auto spreadOnce = [&]() -> const cv::Mat& {
        if (spreadPlace.empty())
            spreadPlace = spread(gray, place);
        return spreadPlace;
    };
    if ((print.oneBit || ink < kBrokenPrintShare * print.ink) &&
        showsAtAnyShift(soft, spreadOnce(), kMinBrokenPrintLikeness))
        return true;
    const int level = comparison.oneBitCut ? comparison.oneBitCut->level() : 0;
    if (level <= 0)
        return false;
    const Patch cut = cutAt(print, level);
    return showsAtAnyShift(cut.sharp, gray(place), comparison.minLikeness) ||
           showsAtAnyShift(softLookOf(cut), spreadOnce(), comparison.minLikeness);
}

// Whether any of the shifts that the location may be off by shows the model's print, and if none does, whether
// anything is printed there at all.
Likeness likenessOf(const Patch& print, const cv::Rect& located, const cv::Mat& gray, Comparison comparison = {}) {
    const int maxShift = comparison.maxShift;
    const cv::Size size = print.pencilFree.size();
    const cv::Rect wanted =
        placeOn(print, located) - cv::Point(maxShift, maxShift) + cv::Size(2 * maxShift, 2 * maxShift);
    if ((wanted & cv::Rect({}, gray.size())) != wanted)
        return Likeness::Unlike;
    const int side = 2 * maxShift + 1;
    const int shifts = side * side;
    const auto showsAtAnyShift = [&](const Look& look, const cv::Mat& sheet, double minLikeness) {
        // The middle one first: the print is nearly always where the options were found.
        for (int step = 0; step < shifts; ++step) {
            const int shift = (step + shifts / 2) % shifts;
            const cv::Point at(shift % side, shift / side);
            if (qvPrintCorrelation(look, print.pencilFree, sheet(cv::Rect(at, size)), comparison.sheetFloor) >=
                minLikeness)
                return true;
        }
        return false;
    };
    if (showsAtAnyShift(print.sharp, gray(wanted), comparison.minLikeness))
        return Likeness::Alike;
    // A place with next to nothing printed shows no print however soft.
    const cv::Rect unshifted(cv::Point(maxShift, maxShift), size);
    const int ink = inkCountOf(gray(wanted)(unshifted), comparison.sheetFloor);
    if (ink < kBareShare * print.ink)
        return Likeness::Bare;
    if (comparison.looks == Looks::Sharp)
        return Likeness::Unlike;
    const Look soft = softLookOf(print, comparison.softSpread);
    if (showsAtAnyShift(soft, gray(wanted), comparison.minLikeness))
        return Likeness::Alike;
    return comparison.scanKind == QvScanKind::Bilevel &&
                   oneBitSheetShows(print, soft, ink, gray, wanted, comparison, showsAtAnyShift)
               ? Likeness::Alike
               : Likeness::Unlike;
}

// Whether `place`, of one option more beyond `located` at `end`, shows the ring of the sheet's own option nearest it,
// which lies just as far off where the search found it as an option more would (where the search found the options
// a few pixels off their print, the model's ring did not show); or a pupil's mark filling it, which then shows no
// ring, where none of the question's own options is filled. A letter written there does not fill it, except in 1-bit
// at 100 dpi, where pupils' letters beside the numbers passed for marks and had own sheets refused; those pupils had
// filled an option of each question too.
bool showsItsOwnRingOrAMark(const QvQuestionInfo& located, End end, const cv::Rect& place, const cv::Mat& gray,
                            int sheetFloor) {
    const std::vector<bool> filled = qvFilledInOptions(gray, located.itemPos);
    const std::size_t options = located.itemPos.size();
    const auto fromEnd = [&](std::size_t j) { return end == End::BeforeFirst ? j : options - 1 - j; };
    std::size_t nearest = 0;
    while (nearest < options && filled[fromEnd(nearest)])
        ++nearest;
    if (nearest < options) {
        const Patch own = ringAt(gray, located.itemPos[fromEnd(nearest)]);
        if (! own.pencilFree.empty() && likenessOf(own, place, gray,
                                                   {.maxShift = kAfterLastShift,
                                                    .minLikeness = kMinLikenessOfOwnRing,
                                                    .sheetFloor = sheetFloor,
                                                    .looks = Looks::Sharp}) == Likeness::Alike)
            return true;
    }
    return std::ranges::none_of(filled, std::identity()) && qvFilledInOptions(gray, {place})[0];
}

// A grid with one more option at the same pitch shows the model's print around all of the model's options, and
// differs from it only at the place that follows them: print where the model has none, or other print than its.
// Located on such a grid's last options, the model's question differs from it before its first: where the page was
// fitted half a row off, to the header above a grid one row taller and to what lies under it, the model's options
// lay on the sheet's second to last, and each answer was read an option off. Before the first, where pupils write
// their answer beside the question's number, only an option's ring, or a mark filling it, tells an option more; so it
// does after the last where the number of a question in the next column follows, as letters written before those
// numbers had own sheets refused, and on a 1-bit scan where the model shows nothing on a tint, as of a row on a grey
// band: the tint, which the model's print does not count as ink, breaks into dots that do count, and a dotted sheet
// of three questions was refused for one such row. There the model's ring, the ring of the question's own option
// nearest, or a pupil's mark filling the place tells it: a mark on the sixth option of a banded row, which shows no
// ring, was lost, the row read blank.
bool showsAnOptionMore(const QvQuestionInfo& located, const QvQuestionPrint& print, const cv::Mat& gray,
                       const Comparison& comparison) {
    const int sheetFloor = comparison.sheetFloor;
    const double softSpread = comparison.softSpread;
    return std::ranges::any_of(kEnds, [&](End end) {
        const std::optional<cv::Rect> place = placeBeyond(located.itemPos, end);
        const QvQuestionPrint::Beyond& beyond = print.beyond[static_cast<std::size_t>(end)];
        if (! place)
            return false;
        // As with a blank place, one beyond the sheet's edge says nothing either way.
        const cv::Rect seen = qvGrowRect(*place, kBlankAround + kAfterLastShift);
        const bool onSheet = (seen & cv::Rect({}, gray.size())) == seen;
        const auto printed = [&] { return inkAt(gray, *place, kMaxShift, sheetFloor).value_or(0) >= kMinPrint; };
        // Looked for last, as most places show the model's print or nothing at once.
        const auto ring = [&](Looks looks) {
            return ! print.option.pencilFree.empty() && onSheet &&
                   likenessOf(print.option, *place, gray,
                              {.maxShift = kAfterLastShift,
                               .sheetFloor = sheetFloor,
                               .looks = looks,
                               .softSpread = softSpread}) == Likeness::Alike;
        };
        const auto ringOrMark = [&] {
            return onSheet && (ring(Looks::Sharp) || showsItsOwnRingOrAMark(located, end, *place, gray, sheetFloor));
        };
        // Where a pupil may have written beside a number.
        const auto ringIfAsked = [&] { return ! (end == End::BeforeFirst || beyond.beforeANumber) || ringOrMark(); };
        if (beyond.blank)
            return printed() && (comparison.scanKind == QvScanKind::Bilevel && beyond.onTint && end == End::AfterLast
                                     ? ring(Looks::SharpOrSoft) ||
                                           (onSheet && showsItsOwnRingOrAMark(located, end, *place, gray, sheetFloor))
                                     : ringIfAsked());
        if (! onSheet)
            return false;
        // A little of the model's print, as of a number's foot, tells nothing by its likeness; a ring does.
        if (beyond.print.pencilFree.empty())
            return printed() && ringOrMark();
        return likenessOf(beyond.print, qvGrowRect(*place, kBlankAround), gray,
                          {.maxShift = kAfterLastShift,
                           .minLikeness = kMinLikenessAfterLast,
                           .sheetFloor = sheetFloor,
                           .softSpread = softSpread}) == Likeness::Unlike &&
               ringIfAsked() && (end != End::BeforeFirst || printed());
    });
}

// A grid of one option fewer under the same header: where the page was fitted to what lies above the grid and below
// it, the model's question lay on the sheet's options and one place more, its number before them, and the print
// around them all passed for the model's, so that each answer was read an option off. At that end the option does not
// show its own ring where the one beside it does; on a 1-bit or dotted scan both may break up, and then neither says
// anything. A page is another form's where most questions that tell (two at least) lack one end's ring.
constexpr int kMinRingsMissing = 2;
// Of an option's ring and the model's at any shift, where it is missing. An own sheet's ring at 100 dpi, dotted or
// in 1-bit, that did not pass for the model's kept 0.4 at least; a question's number under it came to a third at most.
constexpr double kMaxMissingRingLikeness = 0.38;

struct EndRings {
    std::array<int, kEnds.size()> shown{};
    std::array<int, kEnds.size()> missing{};

    // Of a question whose print the sheet shows, with `comparison` as it was compared. Most rings show at once, and
    // only a ring that does not is held against the one beside it.
    void count(const QvQuestionInfo& located, const QvQuestionPrint& print, const cv::Mat& gray,
               const Comparison& comparison) {
        const std::size_t options = located.itemPos.size();
        if (options < 3 || print.eachOption.size() != options)
            return;
        const auto showsRing = [&](std::size_t k, double minLikeness) {
            Comparison ring = comparison;
            ring.minLikeness = minLikeness;
            return likenessOf(print.eachOption[k], located.itemPos[k], gray, ring) == Likeness::Alike;
        };
        std::optional<std::vector<bool>> filled;
        const auto tells = [&](std::size_t k) {
            if (! filled)
                filled = qvFilledInOptions(gray, located.itemPos);
            return ! (*filled)[k] && ! print.eachOption[k].pencilFree.empty();
        };
        for (const End end : kEnds) {
            const auto fromEnd = [&](std::size_t j) { return end == End::BeforeFirst ? j : options - 1 - j; };
            const auto e = static_cast<std::size_t>(end);
            if (print.eachOption[fromEnd(0)].pencilFree.empty())
                continue;
            if (showsRing(fromEnd(0), kMaxMissingRingLikeness)) {
                ++shown[e];
                continue;
            }
            std::size_t beside = 1;
            while (beside + 1 < options && ! tells(fromEnd(beside)))
                ++beside;
            if (tells(fromEnd(0)) && beside + 1 < options && showsRing(fromEnd(beside), comparison.minLikeness))
                ++missing[e];
        }
    }

    bool lackOne() const {
        for (std::size_t end = 0; end < kEnds.size(); ++end) {
            if (missing[end] >= kMinRingsMissing && missing[end] > shown[end])
                return true;
        }
        return false;
    }
};

// Whether `step` is about `pitch`.
bool isNear(cv::Point step, cv::Point pitch) {
    const int tolerance = std::max(kMinPitchTolerance, cvRound(kPitchTolerance * cv::norm(pitch)));
    return std::abs(step.x - pitch.x) <= tolerance && std::abs(step.y - pitch.y) <= tolerance;
}

std::optional<cv::Point> stepTo(const std::vector<QvQuestionInfo>& questions, std::size_t i) {
    if (i == 0 || i >= questions.size() || questions[i].itemPos.empty() ||
        questions[i - 1].itemPos.size() != questions[i].itemPos.size())
        return std::nullopt;
    return questions[i].itemPos.front().tl() - questions[i - 1].itemPos.front().tl();
}

// The model's step from the question before, where `i` ends a run.
std::optional<cv::Point> stepIfRunEnds(const std::vector<QvQuestionInfo>& wanted, std::size_t i) {
    if (i < 2)
        return std::nullopt;  // no run of three yet
    const std::optional<cv::Point> step = stepTo(wanted, i);
    const std::optional<cv::Point> before = stepTo(wanted, i - 1);
    if (! step || *step == cv::Point() || ! before || ! isNear(*before, *step))
        return std::nullopt;
    const std::optional<cv::Point> after = stepTo(wanted, i + 1);
    return after && isNear(*after, *step) ? std::nullopt : step;
}

std::vector<cv::Rect> shifted(const std::vector<cv::Rect>& options, cv::Point step) {
    std::vector<cv::Rect> places;
    for (const cv::Rect& option : options)
        places.push_back(option + step);
    return places;
}

}  // namespace

struct QvModelRunEnd {
    bool blank = false;
    std::optional<Patch> print;  // where there is print
    // Whether the run's question before the last shows other print than the last, as rows shaded every other one do
    // where the band's edges fall inside the print compared, so that the print of either may follow the last.
    bool beforeLooksOtherwise = false;
};

namespace {

// One question more where a run ends: its place on the sheet, and what the model has printed there.
struct RunEnd {
    std::size_t last;    // the run's last question
    std::size_t before;  // the one before it in the run
    cv::Point step;      // between its questions, on the model
    std::vector<cv::Rect> onSheet;
    std::shared_ptr<const QvModelRunEnd> onModel;
};

// What was found of each question on the sheet: its likeness to the model's print, where it was compared, and the
// level of its print.
struct Compared {
    std::vector<std::optional<Likeness>> likeness;
    std::vector<int> floors;
    // Whether the question's place showed the model's print, whatever showed beside it, and whether an option more
    // showed beside it.
    std::vector<bool> showsTheModels;
    std::vector<bool> showsAnOptionMore;

    // Whether question `i` was compared and showed any print at all.
    bool showsPrint(std::size_t i) const { return likeness[i] && *likeness[i] != Likeness::Bare; }
};

bool showsPrintOf(const QvQuestionPrint* print, const cv::Rect& place, const cv::Mat& gray, int floor) {
    return print && likenessOf(print->options, place, gray, {kAfterLastShift, kMinLikeness, floor, Looks::Sharp}) ==
                        Likeness::Alike;
}

// A run of rows shaded every other one goes on with a row shaded as the one before its last, and the print of either
// may follow the last.
bool showsTheRunsPrint(const std::vector<std::shared_ptr<const QvQuestionPrint>>& prints, const RunEnd& end,
                       const cv::Rect& place, const cv::Mat& gray, int floor) {
    return showsPrintOf(prints[end.last].get(), place, gray, floor) ||
           (end.onModel->beforeLooksOtherwise && showsPrintOf(prints[end.before].get(), place, gray, floor));
}

std::vector<int> runEndKey(const std::vector<cv::Rect>& last, const std::vector<cv::Rect>& before, cv::Point step) {
    std::vector<int> key{step.x, step.y};
    for (const std::vector<cv::Rect>* options : {&last, &before}) {
        key.push_back(static_cast<int>(options->size()));
        for (const cv::Rect& option : *options)
            key.insert(key.end(), {option.x, option.y, option.width, option.height});
    }
    return key;
}

// What the model has one `step` on from its question `i`, `before` it in its run; null where nothing tells. `prints`
// are the model's around each question. Where the model's own grid goes on, as where an examination asks fewer
// questions than its form prints, the end says nothing of the sheet's grid.
std::shared_ptr<const QvModelRunEnd> modelRunEndAfter(std::size_t i, std::size_t before, cv::Point step,
                                                      const std::vector<QvQuestionInfo>& wanted,
                                                      const std::vector<std::shared_ptr<const QvQuestionPrint>>& prints,
                                                      const QvPaperInfo& model) {
    const auto make = [&]() -> std::shared_ptr<const QvModelRunEnd> {
        const std::optional<QvOptionsOnPage> on = qvOptionsOnModelPage(shifted(wanted[i].itemPos, step), model);
        const std::optional<QvOptionsOnPage> last = qvOptionsOnModelPage(wanted[i].itemPos, model);
        if (! on || ! last)
            return nullptr;
        const cv::Mat& page = model.modelPages.pageGrayImgs[on->page];
        const cv::Rect place = qvOptionsBounds(on->options);
        const int floor = prints[i]->options.floor;
        const std::optional<int> ink = inkAt(page, place, kRunEndAround, floor);
        auto end = std::make_shared<QvModelRunEnd>();
        end->blank = ink && *ink <= kMaxBlankInk;
        end->beforeLooksOtherwise =
            ! prints[before] || last->page != on->page ||
            likenessOf(prints[before]->options, qvOptionsBounds(last->options), page,
                       {.maxShift = 0, .minLikeness = kSamePrint, .sheetFloor = floor, .looks = Looks::Sharp}) !=
                Likeness::Alike;
        // A place with nothing printed is no more of the model's grid.
        if (! end->blank && (showsPrintOf(prints[i].get(), place, page, floor) ||
                             showsPrintOf(prints[before].get(), place, page, floor)))
            return nullptr;
        if (ink && *ink >= kMinPrint) {
            const cv::Rect around = qvGrowRect(place, kRunEndAround);
            end->print = patchOf(page(around), pencilFreeIn(around, on->options), *ink, floor);
        }
        return end->print || end->blank ? end : nullptr;
    };
    return qvMadeOnce(model.modelPages.runEnds, runEndKey(wanted[i].itemPos, wanted[before].itemPos, step), make);
}

// One question more after question `i`, one `step` on from `before` and it on the model and `sheetStep` on the
// sheet; none where nothing tells what the model has there.
std::optional<RunEnd> runEndAfter(std::size_t i, std::size_t before, cv::Point step, cv::Point sheetStep,
                                  const std::vector<QvQuestionInfo>& located, const std::vector<QvQuestionInfo>& wanted,
                                  const std::vector<std::shared_ptr<const QvQuestionPrint>>& prints,
                                  const QvPaperInfo& model) {
    std::shared_ptr<const QvModelRunEnd> onModel = modelRunEndAfter(i, before, step, wanted, prints, model);
    if (! onModel)
        return std::nullopt;
    return RunEnd{i, before, step, shifted(located[i].itemPos, sheetStep), std::move(onModel)};
}

std::vector<RunEnd> runEndsOf(const std::vector<QvQuestionInfo>& located, const std::vector<QvQuestionInfo>& wanted,
                              const std::vector<std::shared_ptr<const QvQuestionPrint>>& prints,
                              const QvPaperInfo& model) {
    std::vector<RunEnd> ends;
    for (std::size_t i = 0; i < prints.size(); ++i) {
        const std::optional<cv::Point> step = stepIfRunEnds(wanted, i);
        const std::optional<cv::Point> sheetStep = stepTo(located, i);
        if (! step || ! sheetStep || ! prints[i])
            continue;
        if (std::optional<RunEnd> end = runEndAfter(i, i - 1, *step, *sheetStep, located, wanted, prints, model))
            ends.push_back(std::move(*end));
    }
    return ends;
}

// The model's questions stand in a lattice of rows and columns, which may end otherwise than the order of the
// questions runs: a grid of more columns at the same pitch under the same header puts its first questions where the
// model's are, and the rest where the model has nothing printed, beside its last column. So on each side, each
// question that has a neighbour opposite and none on that side is followed by one question more, at the step from
// that neighbour. A question that shows no print on the sheet, as under white paper, says nothing of where the
// sheet's lattice ends.
enum class Side { Right, Left, Below, Above };
constexpr std::array kSides{Side::Right, Side::Left, Side::Below, Side::Above};

Side opposite(Side side) {
    constexpr std::array kOpposite{Side::Left, Side::Right, Side::Above, Side::Below};
    return kOpposite[static_cast<std::size_t>(side)];
}

// How far `to` lies from `from` on `side`, where the two overlap across it; none where they do not, or where `to`
// lies on another side.
std::optional<int> distanceTo(const cv::Rect& from, const cv::Rect& to, Side side) {
    const bool alongRows = side == Side::Right || side == Side::Left;
    const bool overlap =
        alongRows ? from.y < to.br().y && to.y < from.br().y : from.x < to.br().x && to.x < from.br().x;
    const int distance = side == Side::Right   ? to.x - from.x
                         : side == Side::Left  ? from.x - to.x
                         : side == Side::Below ? to.y - from.y
                                               : from.y - to.y;
    return overlap && distance > 0 ? std::optional(distance) : std::nullopt;
}

// By question, the nearest beside it on `side` among those of as many options, of the first questions whose options
// lie within `bounds`.
std::vector<std::optional<std::size_t>> neighboursOn(Side side, const std::vector<QvQuestionInfo>& questions,
                                                     const std::vector<cv::Rect>& bounds) {
    std::vector<std::optional<std::size_t>> nearest(bounds.size());
    for (std::size_t i = 0; i < bounds.size(); ++i) {
        int least = INT_MAX;
        for (std::size_t j = 0; j < bounds.size(); ++j) {
            if (j == i || questions[j].itemPos.size() != questions[i].itemPos.size())
                continue;
            const std::optional<int> distance = distanceTo(bounds[i], bounds[j], side);
            if (distance && *distance < least) {
                least = *distance;
                nearest[i] = j;
            }
        }
    }
    return nearest;
}

// The neighbours of the `wanted` questions that have prints, on each side.
using Neighbours = std::array<std::vector<std::optional<std::size_t>>, kSides.size()>;

Neighbours neighboursOf(const std::vector<QvQuestionInfo>& wanted,
                        const std::vector<std::shared_ptr<const QvQuestionPrint>>& prints) {
    std::vector<cv::Rect> bounds;
    for (std::size_t i = 0; i < prints.size(); ++i)
        bounds.push_back(qvOptionsBounds(wanted[i].itemPos));
    Neighbours neighbours;
    for (const Side side : kSides)
        neighbours[static_cast<std::size_t>(side)] = neighboursOn(side, wanted, bounds);
    return neighbours;
}

// Where the lattice ends on `side`.
std::vector<RunEnd> sideEndsOf(Side side, const Neighbours& neighbours, const std::vector<QvQuestionInfo>& located,
                               const std::vector<QvQuestionInfo>& wanted,
                               const std::vector<std::shared_ptr<const QvQuestionPrint>>& prints,
                               const Compared& compared, const QvPaperInfo& model) {
    const auto showsPrint = [&](std::size_t j) {
        return prints[j] && compared.showsPrint(j) && located[j].itemPos.size() == wanted[j].itemPos.size();
    };
    const std::vector<std::optional<std::size_t>>& beyond = neighbours[static_cast<std::size_t>(side)];
    const std::vector<std::optional<std::size_t>>& behind = neighbours[static_cast<std::size_t>(opposite(side))];
    std::vector<RunEnd> ends;
    for (std::size_t i = 0; i < prints.size(); ++i) {
        const std::optional<std::size_t> before = behind[i];
        if (! showsPrint(i) || beyond[i] || ! before || ! showsPrint(*before))
            continue;
        const cv::Point step = wanted[i].itemPos.front().tl() - wanted[*before].itemPos.front().tl();
        const cv::Point sheetStep = located[i].itemPos.front().tl() - located[*before].itemPos.front().tl();
        if (std::optional<RunEnd> end = runEndAfter(i, *before, step, sheetStep, located, wanted, prints, model))
            ends.push_back(std::move(*end));
    }
    return ends;
}

enum class Continuation { Unknown, Ends, GoesOn };

// A grid goes on where the place shows the print of the run's last questions, the model's own row (or column) again;
// a note or a teacher's score written there does not, nor does the back of the sheet showing through the paper,
// whose grid lies anywhere, far too light to be ink, and is as like the print as the print itself. As with an option
// more, a place beyond the sheet's edge says nothing either way, nor does one that shows neither that print nor the
// model's there.
Continuation continuationAt(const RunEnd& end, const std::vector<std::shared_ptr<const QvQuestionPrint>>& prints,
                            const cv::Mat& gray, int sheetFloor) {
    const cv::Rect place = qvOptionsBounds(end.onSheet);
    const cv::Rect seen = qvGrowRect(place, kMargin + kAfterLastShift);
    if ((seen & cv::Rect({}, gray.size())) != seen)
        return Continuation::Unknown;
    const bool printed = inkAt(gray, place, kMaxShift, sheetFloor).value_or(0) >= kMinPrint;
    if (printed && showsTheRunsPrint(prints, end, place, gray, sheetFloor))
        return Continuation::GoesOn;
    const bool showsTheModel =
        end.onModel->blank
            ? ! printed
            : likenessOf(*end.onModel->print, place, gray,
                         {kAfterLastShift, kMinLikenessAfterLast, sheetFloor, Looks::Sharp}) == Likeness::Alike;
    return showsTheModel ? Continuation::Ends : Continuation::Unknown;
}

bool endsEarly(const RunEnd& end, const std::vector<QvQuestionInfo>& located, const std::vector<QvQuestionInfo>& wanted,
               const Compared& compared, const cv::Mat& gray) {
    const std::vector<std::optional<Likeness>>& likeness = compared.likeness;
    if (! end.onModel->print)
        return false;
    std::size_t last = end.last;
    for (; last > 0 && likeness[last] == Likeness::Bare; --last) {
        if (const std::optional<cv::Point> step = stepTo(wanted, last); ! step || ! isNear(*step, end.step))
            return false;
    }
    return last < end.last &&
           likenessOf(*end.onModel->print, qvOptionsBounds(located[last].itemPos), gray,
                      {kAfterLastShift, kMinLikenessAfterLast, compared.floors[last], Looks::Sharp}) == Likeness::Alike;
}

// `prints` are the model's around each question.
bool endsOtherwiseThanTheModel(const std::vector<QvQuestionInfo>& located, const std::vector<QvQuestionInfo>& wanted,
                               const std::vector<std::shared_ptr<const QvQuestionPrint>>& prints,
                               const Compared& compared, const Neighbours& neighbours, const cv::Mat& gray,
                               const QvPaperInfo& model) {
    const auto continuation = [&](const RunEnd& end) {
        return continuationAt(end, prints, gray, compared.floors[end.last]);
    };
    int alike = 0;
    int otherwise = 0;
    for (const RunEnd& end : runEndsOf(located, wanted, prints, model)) {
        const Continuation goes = continuation(end);
        alike += goes == Continuation::Ends ? 1 : 0;
        otherwise += goes == Continuation::GoesOn || endsEarly(end, located, wanted, compared, gray) ? 1 : 0;
    }
    if (otherwise >= kMinRunsEndingOtherwise && otherwise > alike)
        return true;
    return std::ranges::any_of(kSides, [&](Side side) {
        const std::vector<RunEnd> places = sideEndsOf(side, neighbours, located, wanted, prints, compared, model);
        int ends = 0;
        int goesOn = 0;
        for (const RunEnd& end : places) {
            const Continuation goes = continuation(end);
            ends += goes == Continuation::Ends ? 1 : 0;
            goesOn += goes == Continuation::GoesOn ? 1 : 0;
        }
        // A column of a few questions has one place above it and one below, where a grid going on is all there is
        // to see of it.
        return goesOn > ends && (goesOn >= kMinRunsEndingOtherwise || goesOn == std::ssize(places));
    });
}

// A grid of more questions under the same header may put its first questions just where the model's are and the rest
// where the model's page has nothing printed at all: in a column beside the model's last, or in a block below its
// frame, as far off as nothing on the model tells. Read through the model, such a page shows the model's print at
// every question, and the marks on the rest are lost without a word. So beyond each question at an edge of the
// model's grid, along its own rows (or columns), the sheet is searched for that question's print where the model's
// page is bare; a page is another form's where two questions or more show it there, about as far on, or one shows it
// as far on again, as a single column's last question does where the sheet's column goes on. Pupils write
// beside a grid, but no pencil draws a question's rings, and the back of a sheet showing through is far too light to
// count as ink. Where the model prints anything, its own form goes on there, drawn or not, and says nothing.
constexpr int kMinQuestionsBeyond = 2;
// Of the print's ink, in the lines of the patch that no pencil crosses, before the print is looked for there: as much
// shows on every sheet of another grid, and most paper beside a pupil's writing is bare.
constexpr double kMinInkBeyond = 0.5;
// Of the ink per line of those lines, between the model's print and the place looked at, before the place is compared
// whole: the grids that went on showed 0.77 and more, a pupil's marks in their options included.
constexpr double kMinProfileLikeness = 0.5;
constexpr int kMostPlacesComparedBeyond = 3;  // of a question, the places of most likeness
constexpr int kMinRingsBeyond = 2;            // and half of a question's options, as most are left empty

bool alongRows(Side side) {
    return side == Side::Right || side == Side::Left;
}

// Line `u` of the lines that run across `patch`, counted from its edge opposite `side` towards `side`, and on beyond
// it: a column for the sides along rows, else a row.
cv::Rect lineOf(const cv::Rect& patch, Side side, int u) {
    switch (side) {
        case Side::Right: return {patch.x + u, patch.y, 1, patch.height};
        case Side::Left: return {patch.br().x - 1 - u, patch.y, 1, patch.height};
        case Side::Below: return {patch.x, patch.y + u, patch.width, 1};
        case Side::Above: break;
    }
    return {patch.x, patch.br().y - 1 - u, patch.width, 1};
}

// How many lines of `patch` lie on `page` from its first on: up to the page's edge on `side`.
int linesWithin(const cv::Rect& patch, Side side, const cv::Rect& page) {
    switch (side) {
        case Side::Right: return page.br().x - patch.x;
        case Side::Left: return patch.br().x - page.x;
        case Side::Below: return page.br().y - patch.y;
        case Side::Above: break;
    }
    return patch.br().y - page.y;
}

// By line of `patch` and on beyond it, for `lines` lines: the pixels of `gray` at `darkest` or darker, of those across
// the lines where `counted` is set. Every line lies on `gray`.
LW_VECTOR_CLONES std::vector<int> inkByLine(const cv::Mat& gray, const cv::Rect& patch, Side side, int lines,
                                            const std::vector<bool>& counted, int darkest) {
    std::vector<int> ink(static_cast<std::size_t>(lines), 0);
    if (lines <= 0)
        return ink;
    const cv::Rect first = lineOf(patch, side, 0);
    const cv::Rect last = lineOf(patch, side, lines - 1);
    const cv::Rect band = first | last;
    const bool columns = alongRows(side);
    const bool backwards = side == Side::Left || side == Side::Above;
    // Counted along each row of the band, then put in the lines' order.
    std::vector<int> byPlace(static_cast<std::size_t>(columns ? band.width : band.height), 0);
    std::vector<uchar> countedAt(counted.begin(), counted.end());
    for (int y = 0; y < band.height; ++y) {
        const uchar* row = gray.ptr<uchar>(band.y + y) + band.x;
        if (columns) {
            if (! countedAt[static_cast<std::size_t>(y)])
                continue;
            for (int x = 0; x < band.width; ++x)
                byPlace[x] += row[x] <= darkest ? 1 : 0;
        } else {
            int sum = 0;
            for (int x = 0; x < band.width; ++x)
                sum += row[x] <= darkest ? countedAt[x] : 0;
            byPlace[y] = sum;
        }
    }
    for (int u = 0; u < lines; ++u)
        ink[u] = byPlace[static_cast<std::size_t>(backwards ? lines - 1 - u : u)];
    return ink;
}

// A line printed along the way beyond a patch, such as the frame of a block just past its last row, makes every place
// on the way look printed: beside a frame's last two columns the model's page was taken for printed, and a grid that
// went on there was not seen. Across the band `lines` (`count` lines of it on `gray`, the first `length` the patch's
// own), false where the print at `darkest` or darker runs along this share of the next two patches' lines.
constexpr double kMinAlongShare = 0.9;
constexpr int kAlongPatches = 2;

std::vector<bool> notAlongALine(const cv::Mat& gray, const cv::Rect& lines, Side side, int count, int length,
                                int darkest) {
    const bool columns = alongRows(side);
    std::vector<int> along(static_cast<std::size_t>(columns ? lines.height : lines.width), 0);
    const int last = std::min(count, length * (1 + kAlongPatches));
    for (int u = length; u < last; ++u) {
        const cv::Rect line = lineOf(lines, side, u);
        for (int y = line.y; y < line.br().y; ++y) {
            const uchar* row = gray.ptr<uchar>(y);
            for (int x = line.x; x < line.br().x; ++x)
                along[static_cast<std::size_t>(columns ? y - lines.y : x - lines.x)] += row[x] <= darkest ? 1 : 0;
        }
    }
    std::vector<bool> counted(along.size(), true);
    for (std::size_t a = 0; a < along.size(); ++a)
        counted[a] = last <= length || along[a] < kMinAlongShare * (last - length);
    return counted;
}

// Across the lines of a question's patch at `area`, whether no pencil crosses there: where no option's inside lies
// across the lines. A model that is a pupil's sheet has the pencil's marks there too, but so little past the rings
// that the profiles stay alike.
std::vector<bool> pencilFreeAcross(const cv::Rect& area, const std::vector<cv::Rect>& options, Side side) {
    const cv::Mat1b pencilFree = pencilFreeIn(area, options);
    const bool rows = alongRows(side);
    std::vector<bool> free(static_cast<std::size_t>(rows ? pencilFree.rows : pencilFree.cols), true);
    for (int y = 0; y < pencilFree.rows; ++y) {
        for (int x = 0; x < pencilFree.cols; ++x) {
            if (pencilFree(y, x) == 0)
                free[static_cast<std::size_t>(rows ? y : x)] = false;
        }
    }
    return free;
}

// Of two profiles of ink by line, from -1 to 1; 0 without contrast.
double profileLikeness(const std::vector<int>& print, const int* sheet) {
    const auto n = static_cast<double>(print.size());
    double sums[5] = {};  // print, sheet, print squared, sheet squared, products
    for (std::size_t u = 0; u < print.size(); ++u) {
        const double p = print[u];
        const double s = sheet[u];
        sums[0] += p;
        sums[1] += s;
        sums[2] += p * p;
        sums[3] += s * s;
        sums[4] += p * s;
    }
    const double printSpread = n * sums[2] - sums[0] * sums[0];
    const double sheetSpread = n * sums[3] - sums[1] * sums[1];
    if (printSpread <= 0 || sheetSpread <= 0)
        return 0;
    return (n * sums[4] - sums[0] * sums[1]) / std::sqrt(printSpread * sheetSpread);
}

// Whether most of `options`, half of them and two at least, show the ring of the model's question `print` on `gray`.
// A band of tint, which a dotted or 1-bit scan breaks into dots, can look like the print of a question on a band
// where its edges cross the print compared, but shows no rings.
bool showsRingsOf(const QvQuestionPrint& print, const std::vector<cv::Rect>& options, const cv::Mat& gray,
                  const Comparison& comparison) {
    if (print.option.pencilFree.empty())
        return false;
    const auto rings = std::ranges::count_if(options, [&](const cv::Rect& option) {
        return likenessOf(print.option, option, gray,
                          {.maxShift = kAfterLastShift,
                           .sheetFloor = comparison.sheetFloor,
                           .softSpread = comparison.softSpread}) == Likeness::Alike;
    });
    return rings >= std::max<std::ptrdiff_t>(kMinRingsBeyond, std::ssize(options) / 2);
}

// As far as this many of a question's patches beyond it, its options' rings tell a grid going on without its print.
constexpr int kRingsAloneReach = 2;

// How far on from question `i` the sheet shows its print beyond it on `side`, where the model's page is bare, and
// whether it shows it as far on again, as a grid going on at its own pitch does; none where it does not.
struct PrintBeyond {
    int far = 0;  // pixels
    bool again = false;
};

}  // namespace

struct QvModelBeyond {
    // Of the model's ink by line beyond the question's patch, as far around the lines as a blank place asks: the
    // sums of the lines before each, to its page's edge.
    std::vector<int> inkBefore;
    // The print's ink by line across the patch where no pencil crosses, and whether it crosses, across the lines.
    std::vector<int> printProfile;
    int printInk = 0;    // over that profile
    int firstInked = 0;  // the profile's first line with ink
    int inked = 0;       // the lines from there through its last
    std::vector<bool> pencilFree;
    std::vector<bool> notAlong;  // across the lines, with the blank place's paper on either side: see notAlongALine
    int notAlongFrom = 0;        // where those begin, across the lines from the patch's first
    int darkest = 0;             // the level of ink on the model

    // Across the patch's lines, where no pencil crosses and no line along the band runs within `shift`.
    std::vector<bool> countedOnSheet(int shift) const {
        std::vector<bool> counted = pencilFree;
        for (std::size_t j = 0; j < counted.size(); ++j) {
            for (int d = -shift; d <= shift && counted[j]; ++d) {
                const auto a = static_cast<std::ptrdiff_t>(j) - notAlongFrom + d;
                counted[j] = a < 0 || a >= std::ssize(notAlong) || notAlong[static_cast<std::size_t>(a)];
            }
        }
        return counted;
    }

    bool bareAt(int t, int length) const {
        return inkBefore[t + length + kBlankAround] - inkBefore[t - kBlankAround] <= kMaxBlankInk;
    }
    // Where the patch's print would lie moved `t` lines on, without the paper around it.
    bool bareUnderThePrintAt(int t) const { return bareAt(t + firstInked, inked); }
    int lines() const { return static_cast<int>(inkBefore.size()) - 1 - kBlankAround; }
};

namespace {

std::shared_ptr<const QvModelBeyond> modelBeyond(const QvOptionsOnPage& on, Side side, const Patch& patch,
                                                 const QvPaperInfo& model) {
    std::vector<int> key{static_cast<int>(side)};
    const std::vector<int> question = keyOf(on);
    key.insert(key.end(), question.begin(), question.end());
    return qvMadeOnce(model.modelPages.beyonds, std::move(key), [&] {
        const cv::Mat& page = model.modelPages.pageGrayImgs[on.page];
        const cv::Rect onModel = placeOn(patch, qvOptionsBounds(on.options));
        const cv::Rect aroundOnModel = qvGrowRect(onModel, kBlankAround) & cv::Rect({}, page.size());
        const cv::Rect lines = alongRows(side)
                                   ? cv::Rect(onModel.x, aroundOnModel.y, onModel.width, aroundOnModel.height)
                                   : cv::Rect(aroundOnModel.x, onModel.y, aroundOnModel.width, onModel.height);
        auto beyond = std::make_shared<QvModelBeyond>();
        beyond->darkest = qvDarkestInkOf(lwcvHistogram(page(onModel)), onModel.area(), patch.floor);
        const int count = std::max(linesWithin(onModel, side, cv::Rect({}, page.size())), 0);
        const int length = alongRows(side) ? onModel.width : onModel.height;
        beyond->notAlong = notAlongALine(page, lines, side, count, length, beyond->darkest);
        beyond->notAlongFrom = alongRows(side) ? lines.y - onModel.y : lines.x - onModel.x;
        const std::vector<int> ink = inkByLine(page, lines, side, count, beyond->notAlong, beyond->darkest);
        beyond->inkBefore.assign(static_cast<std::size_t>(count) + 1, 0);
        std::partial_sum(ink.begin(), ink.end(), beyond->inkBefore.begin() + 1);
        beyond->pencilFree = pencilFreeAcross(onModel, on.options, side);
        beyond->printProfile = inkByLine(page, onModel, side, length, beyond->pencilFree, beyond->darkest);
        beyond->printInk = std::accumulate(beyond->printProfile.begin(), beyond->printProfile.end(), 0);
        const auto hasInk = [](int lineInk) { return lineInk > 0; };
        const auto first = std::ranges::find_if(beyond->printProfile, hasInk);
        const auto last = std::ranges::find_if(beyond->printProfile | std::views::reverse, hasInk);
        if (first != beyond->printProfile.end()) {
            beyond->firstInked = static_cast<int>(first - beyond->printProfile.begin());
            beyond->inked = static_cast<int>(last.base() - first);
        }
        return std::shared_ptr<const QvModelBeyond>(std::move(beyond));
    });
}

// What the model leaves beyond a question for a grid that goes on: the paper past its grid, where a place is one a
// whole patch on with paper around it, or the room between two of its blocks, where the patches of the rows on either
// side take in some of the room's paper, and a place is one where the print alone would lie on bare paper, before the
// next block's.
struct Room {
    bool betweenBlocks = false;
    int reach = INT_MAX;                   // lines on: the furthest that a place may lie
    std::optional<std::size_t> rowBefore;  // between blocks, the question before the block's last

    // The nearest place; in a room, far enough on for the places around it that a place is held against.
    int first(const QvModelBeyond& onModel) const {
        return betweenBlocks ? std::max(onModel.inked, kAfterLastShift) : static_cast<int>(onModel.printProfile.size());
    }
    // Of the sheet, those that hold every such place of a patch `length` long.
    int lines(int length) const { return betweenBlocks ? reach + length + kBlankAround : INT_MAX; }
    bool bareAt(const QvModelBeyond& onModel, int t) const {
        return t <= reach && (betweenBlocks ? onModel.bareUnderThePrintAt(t)
                                            : onModel.bareAt(t, static_cast<int>(onModel.printProfile.size())));
    }
};

// By how far on, from the room's first place on: the likeness of the print's profile to the sheet's `ink` by line
// there, where the model's page is bare and the sheet shows ink enough; -1 elsewhere.
std::vector<double> profileLikenessBeyond(const QvModelBeyond& onModel, const std::vector<int>& ink, const Room& room) {
    const std::vector<int>& print = onModel.printProfile;
    const int length = static_cast<int>(print.size());
    std::vector<int> inkBefore(ink.size() + 1, 0);
    std::partial_sum(ink.begin(), ink.end(), inkBefore.begin() + 1);
    std::vector<double> likeness(ink.size(), -1);
    for (int t = room.first(onModel); t + length <= std::ssize(ink); ++t) {
        if (inkBefore[t + length] - inkBefore[t] >= kMinInkBeyond * onModel.printInk && room.bareAt(onModel, t))
            likeness[t] = profileLikeness(print, ink.data() + t);
    }
    return likeness;
}

// `alike` is another question's print that a place may show instead of the question's own.
std::optional<PrintBeyond> printBeyondAt(std::size_t i, Side side, const Room& room,
                                         const std::vector<QvQuestionInfo>& located,
                                         const std::vector<QvQuestionInfo>& wanted, const QvQuestionPrint& print,
                                         const QvQuestionPrint* alike, const cv::Mat& gray, Comparison comparison,
                                         const QvPaperInfo& model) {
    const std::optional<QvOptionsOnPage> on = qvOptionsOnModelPage(wanted[i].itemPos, model);
    if (! on)
        return std::nullopt;
    const Patch& patch = print.options;
    const cv::Rect onModel = placeOn(patch, qvOptionsBounds(on->options));
    const cv::Rect onSheet = placeOn(patch, qvOptionsBounds(located[i].itemPos));
    const cv::Rect sheetPage = model.pagePos[on->page] & cv::Rect({}, gray.size());
    if ((onSheet & sheetPage) != onSheet ||
        (onModel & cv::Rect({}, model.modelPages.pageGrayImgs[on->page].size())) != onModel)
        return std::nullopt;
    const std::shared_ptr<const QvModelBeyond> onTheModel = modelBeyond(*on, side, patch, model);
    const int length = alongRows(side) ? onSheet.width : onSheet.height;
    const int lines = std::min({onTheModel->lines(), linesWithin(onSheet, side, sheetPage), room.lines(length)});
    if (lines < room.first(*onTheModel) + length + kBlankAround || onTheModel->printInk < kMinPrint)
        return std::nullopt;
    // The sheet's own copy of such a line may lie a few pixels off the model's.
    const std::vector<bool> free = onTheModel->countedOnSheet(kAfterLastShift);
    const int sheetDarkest = qvDarkestInkOf(lwcvHistogram(gray(onSheet)), onSheet.area(), comparison.sheetFloor);
    comparison.maxShift = kAfterLastShift;
    const std::vector<double> likeness =
        profileLikenessBeyond(*onTheModel, inkByLine(gray, onSheet, side, lines, free, sheetDarkest), room);
    // The nearest places where the profiles are most alike around, compared whole: each comparison looks a few
    // pixels either way.
    const int sign = side == Side::Right || side == Side::Below ? 1 : -1;
    const auto showsAt = [&](int t) {
        const cv::Point move = alongRows(side) ? cv::Point(sign * t, 0) : cv::Point(0, sign * t);
        // Near, not the question's whole print, whose number a grid going on prints otherwise: a row of columns on,
        // where a page of twice the model's columns went on over its answer area, no question's print showed, number
        // and all. Its options' rings tell. Further on, a dotted own sheet at 100 dpi showed rings enough where
        // nothing like the question was printed.
        const bool near = t <= kRingsAloneReach * length;
        const auto shows = [&](const QvQuestionPrint& shown) {
            return (near || likenessOf(shown.options, qvOptionsBounds(located[i].itemPos) + move, gray, comparison) ==
                                Likeness::Alike) &&
                   showsRingsOf(shown, shifted(located[i].itemPos, move), gray, comparison);
        };
        return shows(print) || (alike && shows(*alike));
    };
    int compared = 0;
    for (int t = room.first(*onTheModel); t + length <= lines && compared < kMostPlacesComparedBeyond; ++t) {
        const auto around = std::span(likeness).subspan(t - kAfterLastShift, 2 * kAfterLastShift + 1);
        if (likeness[t] < kMinProfileLikeness || likeness[t] < std::ranges::max(around))
            continue;
        ++compared;
        if (showsAt(t))
            return PrintBeyond{t, 2 * t + length <= lines && room.bareAt(*onTheModel, 2 * t) && showsAt(2 * t)};
        t += kAfterLastShift;
    }
    return std::nullopt;
}

// Whether a question was located where the model has it, as on a page that the fit put right. Where the fit could not
// settle a page printed taller than the model, its rows drift from the model's down a column, each question found
// on the row nearest its place, and the sheet's last rows lie beyond the model's as another form's would.
bool liesWhereTheModelHasIt(const QvQuestionInfo& located, const QvQuestionInfo& onModel) {
    const cv::Point off = located.itemPos.front().tl() - onModel.itemPos.front().tl();
    return std::max(std::abs(off.x), std::abs(off.y)) <= kAfterLastShift;
}

// What the model leaves beyond question `i` on `side`: the paper past its grid, where no question lies beyond; or the
// room between two blocks, where the next question lies a whole step past the one that the run's step would take.
// None where its run goes on. A grid boxed in blocks of more rows than the model's, under the same header, shows a row
// in that room, and its rows after it lie where the model's next block does: a page of two columns of ten rows read
// through a model of blocks of five was taken, twelve of its twenty answers read from rows of other numbers without a
// doubt.
std::optional<Room> roomBeyond(std::size_t i, Side side, const Neighbours& neighbours,
                               const std::vector<QvQuestionInfo>& wanted) {
    const std::optional<std::size_t> beyond = neighbours[static_cast<std::size_t>(side)][i];
    if (! beyond)
        return Room{};
    const std::optional<std::size_t> behind = neighbours[static_cast<std::size_t>(opposite(side))][i];
    if (! behind || wanted[i].itemPos.empty())
        return std::nullopt;
    const cv::Point here = wanted[i].itemPos.front().tl();
    const cv::Point step = here - wanted[*behind].itemPos.front().tl();
    const cv::Point next = wanted[*beyond].itemPos.front().tl() - here;
    if (cv::norm(next - step) < (1 - kPitchTolerance) * cv::norm(step))
        return std::nullopt;
    return Room{.betweenBlocks = true, .reach = std::abs(alongRows(side) ? next.x : next.y), .rowBefore = behind};
}

// Whether on some side two questions or more at the edge of the model's grid, or of one of its blocks, show their print
// (its profile, and their options' rings) beyond it, about as far on, where the model's page is bare.
bool gridGoesOnBeyondTheModels(const std::vector<QvQuestionInfo>& located, const std::vector<QvQuestionInfo>& wanted,
                               const std::vector<std::shared_ptr<const QvQuestionPrint>>& prints,
                               const Compared& compared, const Neighbours& neighbours, const cv::Mat& gray,
                               const Comparison& scan, const QvPaperInfo& model) {
    return std::ranges::any_of(kSides, [&](Side side) {
        std::vector<int> found;
        for (std::size_t i = 0; i < prints.size(); ++i) {
            const std::optional<Room> room = roomBeyond(i, side, neighbours, wanted);
            if (! prints[i] || ! compared.showsTheModels[i] || ! room ||
                located[i].itemPos.size() != wanted[i].itemPos.size() ||
                ! liesWhereTheModelHasIt(located[i], wanted[i]))
                continue;
            Comparison comparison = scan;
            comparison.sheetFloor = compared.floors[i];
            // Where rows are shaded in turn, the row after a block's last is shaded as the one before that is.
            const QvQuestionPrint* before = room->rowBefore ? prints[*room->rowBefore].get() : nullptr;
            const std::optional<PrintBeyond> shown =
                printBeyondAt(i, side, *room, located, wanted, *prints[i], before, gray, comparison, model);
            if (! shown)
                continue;
            found.insert(found.end(), shown->again ? 2 : 1, shown->far);
            const int tolerance = std::max(kMinPitchTolerance, cvRound(kPitchTolerance * shown->far));
            if (std::ranges::count_if(found, [&](int far) { return std::abs(far - shown->far) <= tolerance; }) >=
                kMinQuestionsBeyond)
                return true;
        }
        return false;
    });
}

// How far the located step from question `i - 1` to `i` lies off the model's, in pixels along the axis where it
// lies further, and the model's step; none where either has no such step.
struct StepOff {
    int pixels = 0;
    cv::Point step;
};

std::optional<StepOff> stepOffAt(const std::vector<QvQuestionInfo>& located, const std::vector<QvQuestionInfo>& wanted,
                                 std::size_t i) {
    const std::optional<cv::Point> step = stepTo(wanted, i);
    const std::optional<cv::Point> onSheet = stepTo(located, i);
    if (! step || ! onSheet)
        return std::nullopt;
    const cv::Point off = *onSheet - *step;
    return StepOff{std::max(std::abs(off.x), std::abs(off.y)), *step};
}

// Of the step from question `i - 1` to `i`, where it lies inside one of the model's runs between two questions that
// show print: whether the located questions' step is off the model's.
std::optional<bool> stepIsOff(const std::vector<QvQuestionInfo>& located, const std::vector<QvQuestionInfo>& wanted,
                              const Compared& compared, std::size_t i) {
    if (! compared.showsPrint(i - 1) || ! compared.showsPrint(i))
        return std::nullopt;
    const std::optional<StepOff> off = stepOffAt(located, wanted, i);
    if (! off)
        return std::nullopt;
    const std::optional<cv::Point> before = stepTo(wanted, i - 1);
    const std::optional<cv::Point> after = stepTo(wanted, i + 1);
    if (! (before && isNear(*before, off->step)) && ! (after && isNear(*after, off->step)))
        return std::nullopt;
    return off->pixels > std::max(kMinStepTolerance, cvRound(kStepTolerance * cv::norm(off->step)));
}

// Of the steps along one of the model's runs, as many as most grids' rows or columns have, counted apart: a grid of
// another pitch in one block beside a block of the model's own, under the same header, may keep the page's share of
// steps off under the bar while that block's run has most of its steps off.
constexpr int kMinRunSteps = 8;

bool mostStepsOffTheModels(const std::vector<QvQuestionInfo>& located, const std::vector<QvQuestionInfo>& wanted,
                           const Compared& compared) {
    const auto most = [](int off, int steps) { return off >= kMinStepsOff && off > kMostStepsOff * steps; };
    int steps = 0;
    int off = 0;
    int runSteps = 0;
    int runOff = 0;
    bool aRunMostlyOff = false;
    std::optional<cv::Point> runStep;
    for (std::size_t i = 1; i < compared.likeness.size(); ++i) {
        const std::optional<bool> isOff = stepIsOff(located, wanted, compared, i);
        const std::optional<cv::Point> step = stepTo(wanted, i);
        if (! isOff || ! step || ! runStep || ! isNear(*step, *runStep)) {
            aRunMostlyOff |= runSteps >= kMinRunSteps && most(runOff, runSteps);
            runSteps = 0;
            runOff = 0;
            runStep = isOff ? step : std::nullopt;
        }
        if (isOff) {
            ++steps;
            off += *isOff ? 1 : 0;
            ++runSteps;
            runOff += *isOff ? 1 : 0;
        }
    }
    aRunMostlyOff |= runSteps >= kMinRunSteps && most(runOff, runSteps);
    return most(off, steps) || aRunMostlyOff;
}

// Whether the located step from question `i - 1` to `i` lies off the model's by more than kJumpAtAGap of it.
bool stepJumps(const std::vector<QvQuestionInfo>& located, const std::vector<QvQuestionInfo>& wanted, std::size_t i) {
    const std::optional<StepOff> off = stepOffAt(located, wanted, i);
    return off && off->pixels > kJumpAtAGap * cv::norm(off->step);
}

bool gapsInTheModelsRuns(const std::vector<QvQuestionInfo>& located, const std::vector<QvQuestionInfo>& wanted,
                         const Compared& compared) {
    const std::vector<std::optional<Likeness>>& likeness = compared.likeness;
    int gaps = 0;
    for (std::size_t i = 1; i + 1 < likeness.size(); ++i) {
        if (likeness[i - 1] != Likeness::Alike || likeness[i + 1] != Likeness::Alike)
            continue;
        const std::optional<cv::Point> into = stepTo(wanted, i);
        const std::optional<cv::Point> out = stepTo(wanted, i + 1);
        if (! into || ! out || ! isNear(*into, *out))
            continue;
        const bool framed =
            likeness[i] == Likeness::Unlike && (stepJumps(located, wanted, i) || stepJumps(located, wanted, i + 1));
        gaps += likeness[i] == Likeness::Bare || framed ? 1 : 0;
    }
    return gaps >= kMinGapsInRuns;
}

// A grid of more questions than the model's first block, under the same header, runs on where the model has a block
// of another kind, such as right-or-wrong questions of two options, whose questions then all lie on the sheet's rows
// of the first kind: each shows print, none the model's, and the sheet's questions past the model's are lost. An own
// sheet's block, hidden or faint, shows bare paper or some of the model's print.
constexpr std::size_t kMinUnlikeBlock = 5;

bool aBlockOfItsOwnKindIsUnlike(const std::vector<QvQuestionInfo>& wanted, const Compared& compared) {
    const std::vector<std::optional<Likeness>>& likeness = compared.likeness;
    std::size_t kinds = 0;
    bool unlikeBlock = false;
    for (std::size_t first = 0; first < likeness.size();) {
        std::size_t end = first;
        std::size_t unlike = 0;
        std::size_t counted = 0;
        while (end < likeness.size() && wanted[end].itemPos.size() == wanted[first].itemPos.size()) {
            if (likeness[end]) {
                ++counted;
                unlike += *likeness[end] == Likeness::Unlike ? 1 : 0;
            }
            ++end;
        }
        kinds += counted > 0 ? 1 : 0;
        unlikeBlock |= counted >= kMinUnlikeBlock && unlike == counted;
        first = end;
    }
    return kinds >= 2 && unlikeBlock;
}

// A grid of one option more under the same header shows it beside the model's options of most of a block's questions,
// and where a block has too few questions for their numbers to tell, at the question where it does not the model's
// options lay on the sheet's last ones and its answer was read an option off: of a block of three, in 1-bit at 100
// dpi through a pupil's sheet, two showed an option more and the first, its ring before the first option unlike the
// question's own, read B for C. A block of the model's, a run of questions of one shape, so that columns before rows
// of as many options are two, in which most of the questions that show the model's print, two at least, show an
// option more beside it, is another form's.
constexpr int kMinOptionMoreShown = 2;

// Whether two of the model's questions are of one shape: as many options, laid out the same way.
bool ofOneShape(const QvQuestionInfo& a, const QvQuestionInfo& b) {
    const auto across = [](const QvQuestionInfo& question) {
        const std::vector<cv::Rect>& options = question.itemPos;
        if (options.size() < 2)
            return true;
        const cv::Point step = options[1].tl() - options[0].tl();
        return std::abs(step.x) >= std::abs(step.y);
    };
    return a.itemPos.size() == b.itemPos.size() && across(a) == across(b);
}

bool aBlockShowsAnOptionMore(const std::vector<QvQuestionInfo>& wanted, const Compared& compared) {
    for (std::size_t first = 0; first < compared.likeness.size();) {
        std::size_t end = first;
        int showing = 0;
        int more = 0;
        while (end < compared.likeness.size() && ofOneShape(wanted[end], wanted[first])) {
            showing += compared.showsTheModels[end] ? 1 : 0;
            more += compared.showsAnOptionMore[end] ? 1 : 0;
            ++end;
        }
        if (more >= kMinOptionMoreShown && 2 * more > showing)
            return true;
        first = end;
    }
    return false;
}

// The darkness of the print around the questions compared where no pencil goes, on the model's page and where the
// sheet's located questions put the same patches.
struct PrintDarkness {
    std::int64_t model = 0;
    std::int64_t sheet = 0;

    void add(const QvQuestionPrint& print, const cv::Rect& located, const cv::Mat& gray) {
        const std::optional<cv::Rect> place = placeOnSheet(print.options, located, gray);
        if (! place)
            return;
        model += print.darkness;
        sheet += darknessOf(gray(*place), print.options.pencilFree);
    }

    // The sheet's as a share of the model's; none where nothing was compared.
    std::optional<double> share() const {
        if (model <= 0)
            return std::nullopt;
        return static_cast<double>(sheet) / static_cast<double>(model);
    }
};

// Of the `wanted` questions whose located places are choices, the rest null. Each question's print is made once, when
// first asked for, and the model's questions are all looked for on its print then.
std::vector<std::shared_ptr<const QvQuestionPrint>> modelPrintsOf(const std::vector<QvQuestionInfo>& located,
                                                                  const std::vector<QvQuestionInfo>& wanted,
                                                                  const QvPaperInfo& model) {
    std::vector<std::shared_ptr<const QvQuestionPrint>> prints(std::min(located.size(), wanted.size()));
    std::vector<std::optional<QvOptionsOnPage>> onPages(prints.size());
    std::vector<std::vector<int>> keys(prints.size());
    for (std::size_t i = 0; i < prints.size(); ++i) {
        if (qvIsChoice(located[i].type))
            onPages[i] = qvOptionsOnModelPage(wanted[i].itemPos, model);
        if (onPages[i])
            keys[i] = keyOf(*onPages[i]);
    }
    model.modelPages.questionPrints.with([&](QvQuestionPrints& made) {
        std::vector<bool> isNew(prints.size());
        for (std::size_t i = 0; i < prints.size(); ++i)
            isNew[i] = onPages[i] && ! made.contains(keys[i]);
        if (std::ranges::find(isNew, true) != isNew.end()) {
            std::vector<std::optional<ModelPlace>> places(prints.size());
            for (std::size_t i = 0; i < prints.size(); ++i) {
                if (onPages[i])
                    places[i] = placeOf(*onPages[i], model);
            }
            const cv::Point usual = usualMoveOf(places);
            for (std::size_t i = 0; i < prints.size(); ++i) {
                if (! isNew[i] || made.contains(keys[i]))
                    continue;
                const ModelPlace& place = *places[i];
                const cv::Point off = place.moved - usual;
                const bool offTheUsual = place.onPrint && std::max(std::abs(off.x), std::abs(off.y)) > kMaxShift;
                made.emplace(keys[i], printOn(model.modelPages.pageGrayImgs[place.placed.page],
                                              offTheUsual ? *place.onPrint : place.placed.options));
            }
        }
        for (std::size_t i = 0; i < prints.size(); ++i) {
            if (onPages[i])
                prints[i] = made.at(keys[i]);
        }
    });
    return prints;
}

// A search for the sheet's options may find them a little off their print: dotted at 200 dpi, circles with their
// letters printed before them were found on the letters, 7 or 8 pixels to the left, and pages of three questions
// had every question unlike the model's print there, where the fit had put the page right and the model's own
// places showed that print. A question found unlike the model is held where the model has it, on the page as the fit
// put it, and stands there where that place shows the model's print and no option more.
// `comparison` takes the floor of the print where the question then stands.
bool heldWhereTheModelHasIt(QvQuestionInfo& located, const QvQuestionInfo& onModel, const QvQuestionPrint& print,
                            const cv::Mat& gray, Comparison& comparison) {
    if (located.itemPos == onModel.itemPos)
        return false;
    QvQuestionInfo there = located;
    there.itemPos = onModel.itemPos;
    there.pos = onModel.pos;
    Comparison atModel = comparison;
    atModel.sheetFloor = print.options.floor > 0 ? printFloorOf(gray, there.itemPos) : 0;
    if (likenessOf(print.options, qvOptionsBounds(there.itemPos), gray, atModel) != Likeness::Alike ||
        showsAnOptionMore(there, print, gray, atModel))
        return false;
    // The doubt of where the search found it, or of how far that lay from the model's place, is gone with it.
    there.locationDoubt = false;
    there.locationQuality = 1;
    located = std::move(there);
    comparison = atModel;
    return true;
}

// Of the questions that show the model's print and are not in doubt: whether they show the numbers of other questions
// as another form's would, and each question located where it shows another's number is in doubt.
bool showsOtherQuestionsNumbers(std::vector<QvQuestionInfo>& located, const std::vector<QvQuestionInfo>& wanted,
                                const std::vector<std::shared_ptr<const QvQuestionPrint>>& prints,
                                const Compared& compared, const cv::Mat& gray, const QvPaperInfo& model) {
    std::vector<QvNumberedQuestion> numbered(prints.size());
    for (std::size_t i = 0; i < prints.size(); ++i) {
        if (! prints[i])
            continue;
        numbered[i] = {.compared = compared.likeness[i] == Likeness::Alike && ! located[i].locationDoubt,
                       .located = located[i].itemPos,
                       .modelFloor = prints[i]->options.floor,
                       .sheetFloor = compared.floors[i]};
    }
    std::vector<std::size_t> astray;
    const bool anotherForm =
        qvShowsOtherQuestionsNumbers(numbered, std::span(wanted).first(prints.size()), gray, model, astray);
    for (const std::size_t i : astray) {
        located[i].locationDoubt = true;
        located[i].locationQuality = 0;
    }
    return anotherForm;
}

}  // namespace

std::optional<double> qvDoubtQuestionsOffModelPrint(std::vector<QvQuestionInfo>& located,
                                                    const std::vector<QvQuestionInfo>& wanted, const cv::Mat& gray,
                                                    const QvPaperInfo& model, QvScanLook scan,
                                                    std::vector<std::size_t>* barePlaces) {
    if (model.modelPages.pageGrayImgs.size() != model.pagePos.size())
        return std::nullopt;
    const QvScanKind scanKind = scan.kind;
    const double softSpread = scan.softening > 0 ? std::min(kSoftScanBlur, scan.softening) : kSoftScanBlur;
    const std::vector<std::shared_ptr<const QvQuestionPrint>> prints = modelPrintsOf(located, wanted, model);
    Compared found{std::vector<std::optional<Likeness>>(prints.size()), std::vector<int>(prints.size()),
                   std::vector<bool>(prints.size()), std::vector<bool>(prints.size())};
    std::vector<std::optional<Likeness>>& likeness = found.likeness;
    int compared = 0;
    int alike = 0;
    int bare = 0;
    OneBitCut oneBitCut(prints, located, gray);
    PrintDarkness darkness;
    EndRings endRings;
    for (std::size_t i = 0; i < prints.size(); ++i) {
        if (! prints[i])
            continue;
        ++compared;
        // Where the model's print is as dark as pencil, the sheet's is taken as it is.
        Comparison comparison{.sheetFloor = prints[i]->options.floor > 0 ? printFloorOf(gray, located[i].itemPos) : 0,
                              .scanKind = scanKind,
                              .oneBitCut = scanKind == QvScanKind::Bilevel ? &oneBitCut : nullptr,
                              .softSpread = softSpread};
        likeness[i] = likenessOf(prints[i]->options, qvOptionsBounds(located[i].itemPos), gray, comparison);
        found.showsTheModels[i] = likeness[i] == Likeness::Alike;
        if (likeness[i] == Likeness::Alike && showsAnOptionMore(located[i], *prints[i], gray, comparison)) {
            likeness[i] = Likeness::Unlike;
            found.showsAnOptionMore[i] = true;
        } else if (likeness[i] == Likeness::Unlike &&
                   heldWhereTheModelHasIt(located[i], wanted[i], *prints[i], gray, comparison))
            likeness[i] = Likeness::Alike;
        const int floor = found.floors[i] = comparison.sheetFloor;
        // A question under white paper would count its paper as faint print.
        if (likeness[i] != Likeness::Bare && scanKind != QvScanKind::Bilevel)
            darkness.add(*prints[i], qvOptionsBounds(located[i].itemPos), gray);
        if (likeness[i] == Likeness::Alike) {
            ++alike;
            endRings.count(located[i], *prints[i], gray, comparison);
            // The page's print is there, but no mark under white paper can be seen.
            if (showsABareOption(located[i], *prints[i], gray, floor)) {
                located[i].locationDoubt = true;
                located[i].locationQuality = 0;
            }
            continue;
        }
        if (likeness[i] == Likeness::Bare) {
            ++bare;
            if (barePlaces)
                barePlaces->push_back(i);
        }
        located[i].locationDoubt = true;
        located[i].locationQuality = 0;
    }
    if (compared == 0)
        return std::nullopt;
    // Half the questions or more without the model's print is no page of the form either, nor print far fainter than
    // the model's.
    const std::optional<double> darknessShare = darkness.share();
    if (alike <= kFewestShowingThePrint * compared || (darknessShare && *darknessShare < kMinPrintDarkness) ||
        mostStepsOffTheModels(located, wanted, found) || gapsInTheModelsRuns(located, wanted, found) ||
        aBlockOfItsOwnKindIsUnlike(wanted, found) || aBlockShowsAnOptionMore(wanted, found) || endRings.lackOne())
        return 0;
    const Neighbours neighbours = neighboursOf(wanted, prints);
    if (endsOtherwiseThanTheModel(located, wanted, prints, found, neighbours, gray, model) ||
        gridGoesOnBeyondTheModels(located, wanted, prints, found, neighbours, gray,
                                  {.scanKind = scanKind,
                                   .oneBitCut = scanKind == QvScanKind::Bilevel ? &oneBitCut : nullptr,
                                   .softSpread = softSpread},
                                  model) ||
        showsOtherQuestionsNumbers(located, wanted, prints, found, gray, model))
        return 0;
    return static_cast<double>(alike) / (compared - bare);
}
