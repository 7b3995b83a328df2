#include "ocr/model_print_check.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstdint>
#include <memory>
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

cv::Rect optionsBounds(const std::vector<cv::Rect>& options) {
    cv::Rect bounds;
    for (const cv::Rect& item : options)
        bounds |= item;
    return bounds;
}

// The options with the print around them that is compared.
cv::Rect comparedArea(const std::vector<cv::Rect>& options) {
    return optionsBounds(options) + cv::Size(2 * kMargin, 2 * kMargin) - cv::Point(kMargin, kMargin);
}

// Sums over the pixels where no pencil goes, in whole numbers, so that the compiler may take many at a time.
struct ModelSums {
    std::int64_t count = 0;
    std::int64_t model = 0;
    std::int64_t modelSquares = 0;
};

struct SheetSums {
    std::int64_t sheet = 0;
    std::int64_t sheetSquares = 0;
    std::int64_t products = 0;
};

// A patch of the model's print, and where the pencil may be: `pencilFree` is 255 where it does not go and 0 where
// it may, so that a level masked with it is the level or 0.
struct Patch {
    cv::Mat gray;
    cv::Mat1b pencilFree;
    int ink = 0;  // pixels
    ModelSums sums;
};

LW_VECTOR_CLONES ModelSums modelSums(const cv::Mat& gray, const cv::Mat1b& pencilFree) {
    ModelSums sums;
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

Patch patchOf(const cv::Mat& gray, const cv::Mat1b& pencilFree, int ink) {
    return {gray, pencilFree, ink, modelSums(gray, pencilFree)};
}

}  // namespace

struct QvQuestionPrint {
    Patch options;
    bool blankAfterLast = false;  // at the place of one more option
    Patch afterLast;              // or what is printed around that place, where anything is
};

namespace {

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

// `options` are places on the page image `gray`.
std::shared_ptr<const QvQuestionPrint> printOn(const cv::Mat& gray, const std::vector<cv::Rect>& options) {
    const cv::Rect area = comparedArea(options);
    if ((area & cv::Rect({}, gray.size())) != area)
        return nullptr;
    const int ink = inkCountOf(gray(area));
    if (ink < kMinPrint)
        return nullptr;
    cv::Mat1b pencilFree(area.size(), 255);
    for (const cv::Rect& item : options) {
        const cv::Rect inside = item - area.tl() - cv::Point(-kInteriorInset, -kInteriorInset) -
                                cv::Size(2 * kInteriorInset, 2 * kInteriorInset);
        if (! inside.empty())
            clearPart(pencilFree, inside & cv::Rect({}, pencilFree.size()));
    }
    auto print = std::make_shared<QvQuestionPrint>();
    print->options = patchOf(gray(area), pencilFree, ink);
    const std::optional<cv::Rect> next = placeAfterLast(options);
    const std::optional<int> inkAfterLast = next ? inkAt(gray, *next, kBlankAround) : std::nullopt;
    print->blankAfterLast = inkAfterLast && *inkAfterLast <= kMaxBlankInk;
    if (inkAfterLast && *inkAfterLast >= kMinPrint) {
        const cv::Mat around = gray(qvGrowRect(*next, kBlankAround));
        print->afterLast = patchOf(around, cv::Mat1b(around.size(), 255), *inkAfterLast);
    }
    return print;
}

// The print of `question` on the model's page that holds it, made once for each place of its options there.
std::shared_ptr<const QvQuestionPrint> modelPrintOf(const QvQuestionInfo& question, const QvPaperInfo& model,
                                                    QvQuestionPrints& made) {
    const cv::Rect area = comparedArea(question.itemPos);
    int page = -1;
    if (area.empty() || ! qvFindOverlappingRect(area, model.pagePos, &page) ||
        page >= static_cast<int>(model.modelPages.pageGrayImgs.size()))
        return nullptr;
    const cv::Point corner = model.pagePos[page].tl();
    std::vector<cv::Rect> onPage;
    std::vector<int> place{page};
    for (const cv::Rect& item : question.itemPos) {
        const cv::Rect& option = onPage.emplace_back(item - corner);
        place.insert(place.end(), {option.x, option.y, option.width, option.height});
    }
    const auto [entry, isNew] = made.try_emplace(std::move(place));
    if (isNew)
        entry->second = printOn(model.modelPages.pageGrayImgs[page], onPage);
    return entry->second;
}

// Of the grey levels where no pencil goes, from -1 to 1; 0 for a patch without contrast.
LW_VECTOR_CLONES double correlation(const Patch& print, const cv::Mat& sheet) {
    SheetSums sums;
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
    const ModelSums& model = print.sums;
    const auto n = static_cast<double>(model.count);
    const double modelSpread =
        n * static_cast<double>(model.modelSquares) - static_cast<double>(model.model * model.model);
    const double sheetSpread =
        n * static_cast<double>(sums.sheetSquares) - static_cast<double>(sums.sheet * sums.sheet);
    if (modelSpread <= 0 || sheetSpread <= 0)
        return 0;
    return (n * static_cast<double>(sums.products) -
            static_cast<double>(model.model) * static_cast<double>(sums.sheet)) /
           std::sqrt(modelSpread * sheetSpread);
}

enum class Likeness { Alike, Unlike, Bare };

struct Comparison {
    int maxShift = kMaxShift;
    double minLikeness = kMinLikeness;
};

// Whether any of the shifts that the location may be off by shows the model's print, and if none does, whether
// anything is printed there at all.
Likeness likenessOf(const Patch& print, const cv::Rect& located, const cv::Mat& gray, Comparison comparison = {}) {
    const int maxShift = comparison.maxShift;
    const cv::Point middle = (located.tl() + located.br()) / 2;
    const cv::Rect wanted(middle - cv::Point(print.gray.cols / 2 + maxShift, print.gray.rows / 2 + maxShift),
                          print.gray.size() + cv::Size(2 * maxShift, 2 * maxShift));
    if ((wanted & cv::Rect({}, gray.size())) != wanted)
        return Likeness::Unlike;
    const int side = 2 * maxShift + 1;
    const int shifts = side * side;
    // The middle one first: the print is nearly always where the options were found.
    for (int step = 0; step < shifts; ++step) {
        const int shift = (step + shifts / 2) % shifts;
        const cv::Point at(shift % side, shift / side);
        if (correlation(print, gray(wanted)(cv::Rect(at, print.gray.size()))) >= comparison.minLikeness)
            return Likeness::Alike;
    }
    const cv::Rect unshifted(cv::Point(maxShift, maxShift), print.gray.size());
    const bool bare = inkCountOf(gray(wanted)(unshifted)) < kBareShare * print.ink;
    return bare ? Likeness::Bare : Likeness::Unlike;
}

// A grid with one more option at the same pitch shows the model's print around all of the model's options, and
// differs from it only at the place that follows them: print where the model has none, or other print than its.
bool showsAnOptionMore(const QvQuestionInfo& located, const QvQuestionPrint& print, const cv::Mat& gray) {
    const std::optional<cv::Rect> place = placeAfterLast(located.itemPos);
    if (! place)
        return false;
    if (print.blankAfterLast)
        return inkAt(gray, *place, kMaxShift).value_or(0) >= kMinPrint;
    // As with a blank place, one beyond the sheet's edge says nothing either way.
    const cv::Rect seen = qvGrowRect(*place, kBlankAround + kAfterLastShift);
    if (print.afterLast.gray.empty() || (seen & cv::Rect({}, gray.size())) != seen)
        return false;
    return likenessOf(print.afterLast, qvGrowRect(*place, kBlankAround), gray,
                      {kAfterLastShift, kMinLikenessAfterLast}) == Likeness::Unlike;
}

// Of the `wanted` questions whose located places are choices, the rest null.
std::vector<std::shared_ptr<const QvQuestionPrint>> modelPrintsOf(const std::vector<QvQuestionInfo>& located,
                                                                  const std::vector<QvQuestionInfo>& wanted,
                                                                  const QvPaperInfo& model) {
    std::vector<std::shared_ptr<const QvQuestionPrint>> prints(std::min(located.size(), wanted.size()));
    model.modelPages.questionPrints.with([&](QvQuestionPrints& made) {
        for (std::size_t i = 0; i < prints.size(); ++i) {
            if (qvIsChoice(located[i].type))
                prints[i] = modelPrintOf(wanted[i], model, made);
        }
    });
    return prints;
}

}  // namespace

std::optional<double> qvDoubtQuestionsOffModelPrint(std::vector<QvQuestionInfo>& located,
                                                    const std::vector<QvQuestionInfo>& wanted, const cv::Mat& gray,
                                                    const QvPaperInfo& model) {
    if (model.modelPages.pageGrayImgs.size() != model.pagePos.size())
        return std::nullopt;
    const std::vector<std::shared_ptr<const QvQuestionPrint>> prints = modelPrintsOf(located, wanted, model);
    int compared = 0;
    int alike = 0;
    int bare = 0;
    for (std::size_t i = 0; i < prints.size(); ++i) {
        if (! prints[i])
            continue;
        ++compared;
        Likeness likeness = likenessOf(prints[i]->options, optionsBounds(located[i].itemPos), gray);
        if (likeness == Likeness::Alike && showsAnOptionMore(located[i], *prints[i], gray))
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
