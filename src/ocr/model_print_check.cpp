#include "ocr/model_print_check.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstdint>
#include <numeric>

#include "imaging/image_helpers.h"
#include "ocr/grids/rects.h"
#include "platform/vector_clones.h"

namespace {

// Pixels of the joined page image, 100 to the inch.
constexpr int kMargin = 6;         // of print around a question's options that is compared too
constexpr int kMaxShift = 1;       // the located options may be this far off their print
constexpr int kInteriorInset = 2;  // inside an option's rectangle the pupil's pencil goes, so print is not asked for
constexpr int kMinPrint = 20;      // pixels of ink that a model question must have to be compared

// Ink is darker than this share of the paper's white around it.
constexpr double kInkShareOfWhite = 0.8;
constexpr double kWhiteRank = 0.95;

// Of the grey levels around a question and the model's print there. Print runs of the form itself come to 0.75 and
// more; a grid of another pitch in the same frame stays near 0.5.
constexpr double kMinLikeness = 0.65;

// Of the model's ink around a question. Where a sheet has less, nothing is printed there at all (hidden, cut off or
// left blank), and the place says neither that the sheet is the model's form nor that it is another. Rows hidden
// under white paper keep a tenth at most, from the edges of their neighbours; another grid has more than a fifth.
constexpr double kBareShare = 0.15;

// Where one more option would follow a question's last: the model has nothing at all printed there, as far around as
// this many pixels, before a sheet's print there tells another grid.
constexpr int kBlankAround = 4;
constexpr int kMaxBlankInk = 2;  // pixels
// Where the model has print there instead, a frame's line say, the sheet must show it too. The line was not located
// with the options, so it may lie further off them than their own print, and this little of it compares less well:
// print runs of the form come to 0.6 and more, the ring of a fifth option printed there to 0.2 at most.
constexpr int kAfterLastShift = 3;
constexpr double kMinLikenessAfterLast = 0.4;

// The paper's white is a rank among the patch's grey levels.
int whiteOf(const LwcvHistogram& counts, std::size_t total) {
    const auto rank = static_cast<long>(kWhiteRank * (static_cast<double>(total) - 1));
    long below = 0;
    for (int level = 0; level < UCHAR_MAX; ++level) {
        below += counts[level];
        if (below > rank)
            return level;
    }
    return UCHAR_MAX;
}

// The pixels that an inverted binary threshold just below the share of the white would set: those at or under
// the whole level below it.
int inkCountOf(const cv::Mat& gray) {
    const LwcvHistogram counts = lwcvHistogram(gray);
    const double threshold = kInkShareOfWhite * whiteOf(counts, gray.total());
    const int darkest = std::min(cvFloor(threshold - 1), UCHAR_MAX);
    return std::accumulate(counts.begin(), counts.begin() + std::max(darkest + 1, 0), 0);
}

void clearPart(cv::Mat1b& mask, const cv::Rect& part) {
    for (int y = part.y; y < part.br().y; ++y)
        std::fill_n(mask[y] + part.x, part.width, 0);
}

cv::Rect optionsBounds(const QvQuestionInfo& question) {
    cv::Rect bounds;
    for (const cv::Rect& item : question.itemPos)
        bounds |= item;
    return bounds;
}

// The model's print of a question, and where the pencil may be: `pencilFree` is 255 where it does not go and 0
// where it may, so that a level masked with it is the level or 0.
struct ModelPrint {
    cv::Mat gray;
    cv::Mat1b pencilFree;
    int ink = 0;                  // pixels
    bool blankAfterLast = false;  // at the place of one more option
    cv::Mat afterLast;            // or what is printed around that place, where anything is
    int afterLastInk = 0;         // pixels
};

// Where one more option would follow the last, at the options' pitch.
std::optional<cv::Rect> placeAfterLast(const std::vector<cv::Rect>& options) {
    if (options.size() < 2)
        return std::nullopt;
    const cv::Rect& last = options.back();
    return last + (last.tl() - options[options.size() - 2].tl());
}

// The ink at `place` and `around` it, in pixels; unknown where that leaves the image.
std::optional<int> inkAt(const cv::Mat& gray, const cv::Rect& place, int around) {
    const cv::Rect counted = qvGrowRect(place, around);
    if ((counted & cv::Rect({}, gray.size())) != counted)
        return std::nullopt;
    return inkCountOf(gray(counted));
}

std::optional<ModelPrint> modelPrintOf(const QvQuestionInfo& question, const QvPaperInfo& model) {
    const cv::Rect area = optionsBounds(question) + cv::Size(2 * kMargin, 2 * kMargin) - cv::Point(kMargin, kMargin);
    int page = -1;
    if (area.empty() || ! qvFindOverlappingRect(area, model.pagePos, &page) ||
        page >= static_cast<int>(model.modelPages.pageGrayImgs.size()))
        return std::nullopt;
    const cv::Mat& gray = model.modelPages.pageGrayImgs[page];
    const cv::Rect onGray = area - model.pagePos[page].tl();
    if ((onGray & cv::Rect({}, gray.size())) != onGray)
        return std::nullopt;
    ModelPrint print{gray(onGray), cv::Mat1b(onGray.size(), 255), inkCountOf(gray(onGray))};
    if (print.ink < kMinPrint)
        return std::nullopt;
    const std::optional<cv::Rect> next = placeAfterLast(question.itemPos);
    const std::optional<int> inkAfterLast =
        next ? inkAt(gray, *next - model.pagePos[page].tl(), kBlankAround) : std::nullopt;
    print.blankAfterLast = inkAfterLast && *inkAfterLast <= kMaxBlankInk;
    if (inkAfterLast && *inkAfterLast >= kMinPrint) {
        print.afterLast = gray(qvGrowRect(*next - model.pagePos[page].tl(), kBlankAround));
        print.afterLastInk = *inkAfterLast;
    }
    for (const cv::Rect& item : question.itemPos) {
        const cv::Rect inside = item - area.tl() - cv::Point(-kInteriorInset, -kInteriorInset) -
                                cv::Size(2 * kInteriorInset, 2 * kInteriorInset);
        if (! inside.empty())
            clearPart(print.pencilFree, inside & cv::Rect({}, print.pencilFree.size()));
    }
    return print;
}

// Sums over the pixels where no pencil goes, in whole numbers, so that the compiler may take many at a time.
struct Sums {
    std::int64_t count = 0;
    std::int64_t model = 0;
    std::int64_t modelSquares = 0;
    std::int64_t sheet = 0;
    std::int64_t sheetSquares = 0;
    std::int64_t products = 0;
};

LW_VECTOR_CLONES Sums modelSums(const ModelPrint& print) {
    Sums sums;
    for (int y = 0; y < print.gray.rows; ++y) {
        const uchar* row = print.gray.ptr<uchar>(y);
        const uchar* free = print.pencilFree.ptr<uchar>(y);
        int rowCount = 0;
        int rowSum = 0;
        int rowSquares = 0;
        for (int x = 0; x < print.gray.cols; ++x) {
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

// Of the grey levels where no pencil goes, from -1 to 1; 0 for a patch without contrast.
LW_VECTOR_CLONES double correlation(Sums sums, const ModelPrint& print, const cv::Mat& sheet) {
    for (int y = 0; y < sheet.rows; ++y) {
        const uchar* row = sheet.ptr<uchar>(y);
        const uchar* model = print.gray.ptr<uchar>(y);
        const uchar* free = print.pencilFree.ptr<uchar>(y);
        int rowSum = 0;
        int rowSquares = 0;
        int rowProducts = 0;
        for (int x = 0; x < sheet.cols; ++x) {
            const int v = row[x] & free[x];
            rowSum += v;
            rowSquares += v * v;
            rowProducts += v * model[x];
        }
        sums.sheet += rowSum;
        sums.sheetSquares += rowSquares;
        sums.products += rowProducts;
    }
    const auto n = static_cast<double>(sums.count);
    const double modelSpread =
        n * static_cast<double>(sums.modelSquares) - static_cast<double>(sums.model * sums.model);
    const double sheetSpread =
        n * static_cast<double>(sums.sheetSquares) - static_cast<double>(sums.sheet * sums.sheet);
    if (modelSpread <= 0 || sheetSpread <= 0)
        return 0;
    return (n * static_cast<double>(sums.products) -
            static_cast<double>(sums.model) * static_cast<double>(sums.sheet)) /
           std::sqrt(modelSpread * sheetSpread);
}

enum class Likeness { Alike, Unlike, Bare };

struct Comparison {
    int maxShift = kMaxShift;
    double minLikeness = kMinLikeness;
};

// Whether any of the shifts that the location may be off by shows the model's print, and if none does, whether
// anything is printed there at all.
Likeness likenessOf(const ModelPrint& print, const cv::Rect& located, const cv::Mat& gray, Comparison comparison = {}) {
    const int maxShift = comparison.maxShift;
    const cv::Point middle = (located.tl() + located.br()) / 2;
    const cv::Rect wanted(middle - cv::Point(print.gray.cols / 2 + maxShift, print.gray.rows / 2 + maxShift),
                          print.gray.size() + cv::Size(2 * maxShift, 2 * maxShift));
    if ((wanted & cv::Rect({}, gray.size())) != wanted)
        return Likeness::Unlike;
    const Sums model = modelSums(print);
    const int side = 2 * maxShift + 1;
    const int shifts = side * side;
    // The middle one first: the print is nearly always where the options were found.
    for (int step = 0; step < shifts; ++step) {
        const int shift = (step + shifts / 2) % shifts;
        const cv::Point at(shift % side, shift / side);
        if (correlation(model, print, gray(wanted)(cv::Rect(at, print.gray.size()))) >= comparison.minLikeness)
            return Likeness::Alike;
    }
    const cv::Rect unshifted(cv::Point(maxShift, maxShift), print.gray.size());
    const bool bare = inkCountOf(gray(wanted)(unshifted)) < kBareShare * print.ink;
    return bare ? Likeness::Bare : Likeness::Unlike;
}

// A grid with one more option at the same pitch shows the model's print around all of the model's options, and
// differs from it only at the place that follows them: print where the model has none, or other print than its.
bool showsAnOptionMore(const QvQuestionInfo& located, const ModelPrint& print, const cv::Mat& gray) {
    const std::optional<cv::Rect> place = placeAfterLast(located.itemPos);
    if (! place)
        return false;
    if (print.blankAfterLast)
        return inkAt(gray, *place, kMaxShift).value_or(0) >= kMinPrint;
    // As with a blank place, one beyond the sheet's edge says nothing either way.
    const cv::Rect seen = qvGrowRect(*place, kBlankAround + kAfterLastShift);
    if (print.afterLast.empty() || (seen & cv::Rect({}, gray.size())) != seen)
        return false;
    const ModelPrint there{print.afterLast, cv::Mat1b(print.afterLast.size(), 255), print.afterLastInk};
    return likenessOf(there, qvGrowRect(*place, kBlankAround), gray, {kAfterLastShift, kMinLikenessAfterLast}) ==
           Likeness::Unlike;
}

}  // namespace

std::optional<double> qvDoubtQuestionsOffModelPrint(std::vector<QvQuestionInfo>& located,
                                                    const std::vector<QvQuestionInfo>& wanted, const cv::Mat& gray,
                                                    const QvPaperInfo& model) {
    if (model.modelPages.pageGrayImgs.size() != model.pagePos.size())
        return std::nullopt;
    int compared = 0;
    int alike = 0;
    int bare = 0;
    for (std::size_t i = 0; i < located.size() && i < wanted.size(); ++i) {
        if (! qvIsChoice(located[i].type))
            continue;
        const std::optional<ModelPrint> print = modelPrintOf(wanted[i], model);
        if (! print)
            continue;
        ++compared;
        Likeness likeness = likenessOf(*print, optionsBounds(located[i]), gray);
        if (likeness == Likeness::Alike && showsAnOptionMore(located[i], *print, gray))
            likeness = Likeness::Unlike;
        if (likeness == Likeness::Alike) {
            ++alike;
            continue;
        }
        bare += likeness == Likeness::Bare ? 1 : 0;
        located[i].locationDoubt = true;
        located[i].locationQuality = 0;
    }
    if (compared == 0)
        return std::nullopt;
    // Nothing printed where any question should be is no page of the form either.
    return compared == bare ? 0 : static_cast<double>(alike) / (compared - bare);
}
