#include "ocr/question_numbers.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <map>
#include <numeric>
#include <optional>
#include <span>

#include "foundation/check.h"
#include "imaging/image_helpers.h"
#include "ocr/grids/rects.h"
#include "ocr/model_marks.h"
#include "ocr/print_looks.h"

// The number printed beside one of the model's questions: its print as a sheet's is compared with it, sharp and as a
// soft scan shows it, where no other question's options and the print around them lie.
struct QvQuestionNumber {
    cv::Point offset;  // of its box from its question's options' bounds, on the model's page
    QvPrintLook sharp;
    QvPrintLook soft;
    cv::Mat1b free;  // 255 where no question's options and the print around them lie
    // The same, as far around the box as another number's print is looked for on a sheet, and the box's corner in it.
    cv::Mat1b surroundFree;
    cv::Point corner;
};

struct QvQuestionNumbers {
    std::vector<std::optional<QvQuestionNumber>> byQuestion;  // none where nothing printed near a question tells
};

namespace {

// Pixels of the joined page image, 100 to the inch.
// From a question's options, as far as its number may lie: two digits and a full stop, and a letter printed before
// the first option. At two-thirds of this, rows of right or wrong with their letters before each option had their
// numbers cut off, and another form's block counted on from another start passed for the model's. A number that
// touches the edge of the reach is cut off.
constexpr int kReach = 48;
constexpr int kMinNumberInk = 12;  // pixels
constexpr int kNumberMargin = 2;   // of paper around a number's print, compared with it
constexpr int kMaxShift = 2;       // a number may lie this far off where its question's options put it
constexpr int kSizeTolerance = 4;  // of another number's box, to be held against one as of its size
const cv::Size kJoiningDigits{3, 3};
// The sheet's print is looked for this far beside and above or below where a question's number lies: as far as one
// of three digits more or fewer reaches, printed flush left or right.
constexpr int kOtherDigitsAcross = 20;
constexpr int kOtherDigitsDown = kMaxShift + 2;
constexpr double kSoftSpread = 1;  // of a soft scan's print, as a standard deviation

// Another question's number shows where one's own should where it looks this much more like the sheet's print there
// than the question's own does. Own sheets, soft, dotted or 1-bit at 100 dpi, showed a number or two so, scattered;
// a second block counted on from a shorter first one showed the number ten lower at every question.
constexpr double kOtherMargin = 0.05;
// A block shows other numbers where this many in a row do, or more than half of this many or more.
constexpr int kMinRun = 5;
// One question in so many along a block is held against every other number, so that any run of others shows one;
// only where one does are the rest.
constexpr std::size_t kSampleSpacing = kMinRun;

// The ink of `area` of `page`, the model's or a sheet's, where `free` is set, as 255.
cv::Mat1b inkNear(const cv::Mat& page, const cv::Rect& area, const cv::Mat1b& free, int floor) {
    const LwcvHistogram counts = qvLevelsWhere(page(area), free);
    const int darkest = qvDarkestInkOf(counts, static_cast<std::size_t>(cv::countNonZero(free)), floor);
    cv::Mat1b ink = page(area) <= darkest;
    ink &= free;
    return ink;
}

// The boxes of the prints of a number's size in `ink`, its digits joined.
std::vector<cv::Rect> numberBoxesIn(const cv::Mat1b& ink) {
    std::vector<cv::Rect> boxes = qvJoinedInkBoxes(ink, kJoiningDigits);
    std::erase_if(boxes, [&](const cv::Rect& box) {
        return ! qvIsANumbersBox(box, ink) || cv::countNonZero(ink(box)) < kMinNumberInk;
    });
    return boxes;
}

// The box of the number nearest the options at `bounds` within `area`, as places of `area`: the nearest print of
// a number's size there, its digits joined, that lies in line with the options, beside their rows or above their
// columns, else the nearest at all. A wider number in the next row lies nearer than a row's own.
std::optional<cv::Rect> numberBoxIn(const cv::Mat1b& ink, const cv::Rect& bounds) {
    std::optional<cv::Rect> nearest;
    std::pair<bool, int> nearestDistance;
    for (const cv::Rect& box : numberBoxesIn(ink)) {
        const int across = std::max({0, bounds.x - box.br().x, box.x - bounds.br().x});
        const int down = std::max({0, bounds.y - box.br().y, box.y - bounds.br().y});
        const std::pair distance(across > 0 && down > 0, across * across + down * down);
        if (! nearest || distance < nearestDistance) {
            nearest = box;
            nearestDistance = distance;
        }
    }
    return nearest;
}

std::shared_ptr<const QvQuestionNumbers> numbersOf(const std::vector<QvNumberedQuestion>& questions,
                                                   std::span<const QvQuestionInfo> wanted, const QvPaperInfo& model) {
    std::vector<std::optional<QvOptionsOnPage>> onPages(wanted.size());
    std::vector<cv::Rect> around(wanted.size());
    for (std::size_t i = 0; i < wanted.size(); ++i) {
        if (qvIsChoice(wanted[i].type))
            onPages[i] = qvOptionsOnModelPage(wanted[i].itemPos, model);
        if (onPages[i])
            around[i] = qvAroundOptions(onPages[i]->options);
    }
    auto numbers = std::make_shared<QvQuestionNumbers>();
    numbers->byQuestion.resize(wanted.size());
    for (std::size_t i = 0; i < wanted.size(); ++i) {
        if (! onPages[i])
            continue;
        const cv::Mat& page = model.modelPages.pageGrayImgs[onPages[i]->page];
        const cv::Rect bounds = qvOptionsBounds(onPages[i]->options);
        const cv::Rect area = qvGrowRect(bounds, kReach);
        if ((area & cv::Rect({}, page.size())) != area)
            continue;
        cv::Mat1b free(area.size(), 255);
        for (std::size_t j = 0; j < wanted.size(); ++j) {
            const cv::Rect taken = around[j] & area;
            if (! taken.empty() && onPages[j]->page == onPages[i]->page)
                free(taken - area.tl()).setTo(0);
        }
        const int floor = questions[i].modelFloor;
        const std::optional<cv::Rect> box = numberBoxIn(inkNear(page, area, free, floor), bounds - area.tl());
        if (! box)
            continue;
        const cv::Rect compared = qvGrowRect(*box, kNumberMargin) & cv::Rect({}, area.size());
        QvQuestionNumber number;
        number.offset = compared.tl() + area.tl() - bounds.tl();
        number.free = free(compared).clone();
        const cv::Mat print = page(compared + area.tl());
        number.sharp = qvPrintLookOf(print, number.free, floor);
        cv::Mat soft;
        cv::GaussianBlur(print, soft, {}, kSoftSpread);
        number.soft = qvPrintLookOf(soft, number.free, floor);
        const cv::Rect surround =
            qvClipRect({compared.x - kOtherDigitsAcross, compared.y - kOtherDigitsDown,
                        compared.width + 2 * kOtherDigitsAcross, compared.height + 2 * kOtherDigitsDown},
                       area.size());
        number.surroundFree = free(surround).clone();
        number.corner = compared.tl() - surround.tl();
        numbers->byQuestion[i] = std::move(number);
    }
    return numbers;
}

// The key of the model's numbers: the count and the places of each question's options, one question after another.
std::vector<int> keyOf(std::span<const QvQuestionInfo> wanted) {
    std::vector<int> key;
    for (const QvQuestionInfo& question : wanted) {
        key.push_back(static_cast<int>(question.itemPos.size()));
        for (const cv::Rect& option : question.itemPos)
            key.insert(key.end(), {option.x, option.y, option.width, option.height});
    }
    return key;
}

// A number's print as it is held at a question's place, and the corner of its box from where the box of the
// question's own number lies on the sheet.
struct HeldNumber {
    const QvQuestionNumber* number = nullptr;
    cv::Point corner;
};

// How much the sheet's print where question `at`'s number lies looks like a held number, at the best of the shifts
// that a number may lie off by.
class NumberLikeness {
public:
    NumberLikeness(const std::vector<QvNumberedQuestion>& questions, const QvQuestionNumbers& numbers,
                   const cv::Mat& gray)
        : questions_(questions), numbers_(numbers), gray_(gray) {}

    struct Found {
        double likeness = -1;
        cv::Point shift;
    };

    // The search climbs from where the question's own would lie to the most alike of the shifts around, until none
    // around is more alike, or one is `enough`: a number lies nearly always within a pixel of that place.
    Found of(std::size_t at, const HeldNumber& held, double enough = 1) const {
        constexpr int kSide = 2 * kMaxShift + 1;
        std::array<bool, kSide * kSide> seen{};
        Found best{at_(at, held, {}), {}};
        seen[kSide * kMaxShift + kMaxShift] = true;
        for (cv::Point from(1, 1); best.shift != from && best.likeness < enough;) {
            from = best.shift;
            for (int down = from.y - 1; down <= from.y + 1; ++down) {
                for (int across = from.x - 1; across <= from.x + 1; ++across) {
                    if (std::max(std::abs(across), std::abs(down)) > kMaxShift)
                        continue;
                    bool& looked = seen[kSide * (down + kMaxShift) + across + kMaxShift];
                    if (looked)
                        continue;
                    looked = true;
                    const double like = at_(at, held, {across, down});
                    if (like > best.likeness)
                        best = {like, {across, down}};
                }
            }
        }
        return best;
    }

    // Sharp, at one shift alone.
    double sharpAt(std::size_t at, const HeldNumber& held, cv::Point shift) const {
        const std::optional<Place> place = placeOf(at, held, shift);
        return place ? qvPrintCorrelation(held.number->sharp, held.number->free, gray_(place->rect), place->floor) : -1;
    }

    // `number` held with its middle on the middle of `box`, as the box of a number lies from the question's own;
    // by default that own box.
    HeldNumber held(std::size_t at, const QvQuestionNumber& number) const {
        return held(number, cv::Rect({}, ownAt(at).free.size()));
    }
    static HeldNumber held(const QvQuestionNumber& number, const cv::Rect& box) {
        const cv::Size size = number.free.size();
        return {&number, box.tl() + cv::Point(box.width / 2 - size.width / 2, box.height / 2 - size.height / 2)};
    }

    // The box of the number that the sheet prints where question `at`'s own lies, with the margin that the model's
    // are compared with, from the box of its own: the print of a number's size nearest its middle, found as the
    // model's are. None where the sheet prints none there.
    std::optional<cv::Rect> printedBox(std::size_t at) const {
        const QvQuestionNumber& own = ownAt(at);
        const cv::Rect surround(ownPlace(at) - own.corner, own.surroundFree.size());
        if (! qvRectInside(surround, gray_.size()))
            return std::nullopt;
        const cv::Point middle = own.corner + cv::Point(own.free.cols / 2, own.free.rows / 2);
        std::optional<cv::Rect> nearest;
        int nearestDistance = 0;
        for (const cv::Rect& box :
             numberBoxesIn(inkNear(gray_, surround, own.surroundFree, questions_[at].sheetFloor))) {
            const cv::Point away = box.tl() + cv::Point(box.width / 2, box.height / 2) - middle;
            const int distance = away.dot(away);
            if (! nearest || distance < nearestDistance) {
                nearest = box;
                nearestDistance = distance;
            }
        }
        if (! nearest)
            return std::nullopt;
        return qvGrowRect(*nearest, kNumberMargin) - own.corner;
    }

private:
    struct Place {
        cv::Rect rect;
        int floor = 0;
    };

    const QvQuestionNumber& ownAt(std::size_t at) const { return *numbers_.byQuestion[at]; }

    // Where the box of question `at`'s own number lies on the sheet, as the located options put it.
    cv::Point ownPlace(std::size_t at) const { return qvOptionsBounds(questions_[at].located).tl() + ownAt(at).offset; }

    std::optional<Place> placeOf(std::size_t at, const HeldNumber& held, cv::Point shift) const {
        const cv::Rect place(ownPlace(at) + held.corner + shift, held.number->free.size());
        if ((place & cv::Rect({}, gray_.size())) != place)
            return std::nullopt;
        return Place{place, questions_[at].sheetFloor};
    }

    double at_(std::size_t at, const HeldNumber& held, cv::Point shift) const {
        const std::optional<Place> place = placeOf(at, held, shift);
        if (! place)
            return -1;
        const cv::Mat sheet = gray_(place->rect);
        const QvQuestionNumber& number = *held.number;
        return std::max(qvPrintCorrelation(number.sharp, number.free, sheet, place->floor),
                        qvPrintCorrelation(number.soft, number.free, sheet, place->floor));
    }

    const std::vector<QvNumberedQuestion>& questions_;
    const QvQuestionNumbers& numbers_;
    const cv::Mat& gray_;
};

// Where its own number looks this much like the sheet's print, no other's can look more alike by the margin.
constexpr double kOwnBeyondDoubt = 1 - kOtherMargin;

// The questions of a block compared by their numbers, in order, with how much each's own looks like the sheet's,
// found when first asked for: most questions are never held against another's number.
class Block {
public:
    explicit Block(const NumberLikeness& likeness) : likeness_(likeness) {}

    void add(std::size_t question, const QvQuestionNumber& number) {
        questions_.push_back(question);
        numbers_.push_back(&number);
        own_.emplace_back();
    }

    std::size_t size() const { return questions_.size(); }
    std::size_t question(std::size_t k) const { return questions_[k]; }

    const NumberLikeness::Found& own(std::size_t k) {
        if (! own_[k])
            own_[k] = likeness_.of(questions_[k], likeness_.held(questions_[k], *numbers_[k]), kOwnBeyondDoubt);
        return *own_[k];
    }

private:
    const NumberLikeness& likeness_;
    std::vector<std::size_t> questions_;
    std::vector<const QvQuestionNumber*> numbers_;
    std::vector<std::optional<NumberLikeness::Found>> own_;
};

std::vector<Block> blocksOf(const std::vector<QvNumberedQuestion>& questions, std::span<const QvQuestionInfo> wanted,
                            const QvQuestionNumbers& numbers, const NumberLikeness& likeness) {
    std::vector<Block> blocks;
    std::size_t options = 0;
    for (std::size_t i = 0; i < questions.size(); ++i) {
        if (i == 0 || wanted[i].itemPos.size() != options)
            blocks.emplace_back(likeness);
        options = wanted[i].itemPos.size();
        if (questions[i].compared && numbers.byQuestion[i])
            blocks.back().add(i, *numbers.byQuestion[i]);
    }
    return blocks;
}

// Whether a box of `size` is of about the size of `box`.
bool isOfSize(cv::Size size, cv::Size box) {
    return std::abs(size.width - box.width) <= kSizeTolerance && std::abs(size.height - box.height) <= kSizeTolerance;
}

// Each number is first held against the sheet, sharp, where the question's own looked most alike, and only the few
// that look most alike there are looked for at every shift, sharp and soft.
constexpr std::size_t kFinalists = 2;

// Of the numbers of about the size of `box`, each held centred on it, the one that looks more like the sheet's print
// at question `at` than `best` does, if any, then its likeness in `best`.
std::optional<std::size_t> mostAlikeAt(std::size_t at, const cv::Rect& box, cv::Point shift,
                                       const QvQuestionNumbers& numbers, const NumberLikeness& likeness, double& best) {
    std::vector<std::pair<double, std::size_t>> near;
    for (std::size_t j = 0; j < numbers.byQuestion.size(); ++j) {
        const std::optional<QvQuestionNumber>& number = numbers.byQuestion[j];
        if (j != at && number && isOfSize(number->free.size(), box.size()))
            near.emplace_back(likeness.sharpAt(at, NumberLikeness::held(*number, box), shift), j);
    }
    const auto finalists = near.begin() + static_cast<std::ptrdiff_t>(std::min(near.size(), kFinalists));
    std::ranges::partial_sort(near, finalists, std::greater());
    std::optional<std::size_t> shown;
    for (auto finalist = near.begin(); finalist != finalists; ++finalist) {
        const double like = likeness.of(at, NumberLikeness::held(*numbers.byQuestion[finalist->second], box)).likeness;
        if (like > best) {
            best = like;
            shown = finalist->second;
        }
    }
    return shown;
}

// Where the sheet prints a number of another width over a question's own, the own looks less like it than this:
// another form's numbers of a digit fewer showed 0.31 to 0.43. The sheet's print is boxed only then, as boxing it at
// every question a little unlike its own cost the real form's 1-bit sheets at 100 dpi a few per cent of their time.
constexpr double kMostLikeOwnOfOtherWidth = 0.7;

// The number that looks more like the sheet's print where question `k` of `block` has its own than that does, if any,
// as how far along the model's questions it lies from the question's. The numbers held there are those of about the
// size of its own, centred on its place, and where the sheet prints there a number of another width, of a digit more
// or fewer, those of that width, centred on it.
std::optional<std::ptrdiff_t> otherNumberShown(Block& block, std::size_t k, const QvQuestionNumbers& numbers,
                                               const NumberLikeness& likeness) {
    const NumberLikeness::Found own = block.own(k);
    if (own.likeness >= kOwnBeyondDoubt)
        return std::nullopt;
    const std::size_t at = block.question(k);
    double best = own.likeness + kOtherMargin;
    const cv::Rect ownBox({}, numbers.byQuestion[at]->free.size());
    std::optional<std::size_t> shown = mostAlikeAt(at, ownBox, own.shift, numbers, likeness, best);
    const std::optional<cv::Rect> printed =
        own.likeness < kMostLikeOwnOfOtherWidth ? likeness.printedBox(at) : std::nullopt;
    if (printed && std::abs(printed->width - ownBox.width) > kSizeTolerance) {
        if (const std::optional<std::size_t> other = mostAlikeAt(at, *printed, {}, numbers, likeness, best))
            shown = other;
    }
    if (! shown)
        return std::nullopt;
    return static_cast<std::ptrdiff_t>(*shown) - static_cast<std::ptrdiff_t>(at);
}

// Whether not one question of the block shows its own number as much as this, though their options show the model's
// print: the options are another form's of the same look, the numbers beside them elsewhere. Own dotted sheets at
// 100 dpi showed their numbers at 0.52 to 0.65 at every question of a block, the least seen; blocks of another form's
// three questions, fitted to the print of the blocks below them an option off, bare paper, where the likeness is 0.
constexpr double kLeastOwnNumberLikeness = 0.3;

bool showsNoneOfItsNumbers(Block& block) {
    for (std::size_t k = 0; k < block.size(); ++k) {
        if (block.own(k).likeness >= kLeastOwnNumberLikeness)
            return false;
    }
    return true;
}

// Questions this many in a row that show the numbers of the questions just as far along from theirs lie there: a block
// of four columns whose middle two lay a column off, under the next numbers, showed them at those two, too few to tell
// another form, and they were read from the next questions. A pupil's letters beside the numbers showed other numbers
// scattered, none two in a row as far along.
constexpr int kMinAstrayRun = 2;

// Whether any of a block's samples, every fifth question or the last of fewer, shows another's number.
template <typename ShownAt>
bool anySampleShows(std::size_t size, const ShownAt& shownAt) {
    for (std::size_t k = std::min(kSampleSpacing, size) - 1; k < size; k += kSampleSpacing) {
        if (shownAt(k))
            return true;
    }
    return false;
}

// Whether any of the block's samples shows another's number, and then whether five questions in a row show the number
// of the question just as far along from theirs, or more than half of five or more. A pupil's letter written beside
// each number makes it look like this number or that, no two of them as far along. Those of shorter runs go to
// `astray`.
bool showsOtherNumbers(Block& block, const QvQuestionNumbers& numbers, const NumberLikeness& likeness,
                       std::vector<std::size_t>& astray) {
    if (block.size() == 0)
        return false;
    if (showsNoneOfItsNumbers(block))
        return true;
    // A sample's number is looked for once, though the samples are asked again along the whole block.
    std::vector<std::optional<std::optional<std::ptrdiff_t>>> shown(block.size());
    const auto shownAt = [&](std::size_t k) {
        if (! shown[k])
            shown[k] = otherNumberShown(block, k, numbers, likeness);
        return *shown[k];
    };
    if (! anySampleShows(block.size(), shownAt))
        return false;
    std::map<std::ptrdiff_t, int> byOffset;
    std::optional<std::ptrdiff_t> last;
    int run = 0;
    for (std::size_t k = 0; k < block.size(); ++k) {
        const std::optional<std::ptrdiff_t> offset = shownAt(k);
        run = offset && offset == last ? run + 1 : offset ? 1 : 0;
        last = offset;
        // The run's first questions join it once it is long enough, the later ones as they come.
        for (std::size_t j = run == kMinAstrayRun ? k + 1 - std::size_t{kMinAstrayRun} : k;
             run >= kMinAstrayRun && j <= k; ++j)
            astray.push_back(block.question(j));
        if (run >= kMinRun)
            return true;
        if (offset)
            ++byOffset[*offset];
    }
    const auto compared = static_cast<int>(block.size());
    return compared >= kMinRun &&
           std::ranges::any_of(byOffset, [&](const auto& entry) { return 2 * entry.second > compared; });
}

}  // namespace

bool qvShowsOtherQuestionsNumbers(const std::vector<QvNumberedQuestion>& questions,
                                  std::span<const QvQuestionInfo> wanted, const cv::Mat& gray, const QvPaperInfo& model,
                                  std::vector<std::size_t>& astray) {
    QV_ASSERT(questions.size() == wanted.size());
    if (model.modelPages.pageGrayImgs.size() != model.pagePos.size())
        return false;
    const std::shared_ptr<const QvQuestionNumbers> numbers = qvMadeOnce(
        model.modelPages.questionNumbers, keyOf(wanted), [&] { return numbersOf(questions, wanted, model); });
    const NumberLikeness likeness(questions, *numbers, gray);
    return std::ranges::any_of(blocksOf(questions, wanted, *numbers, likeness),
                               [&](Block& block) { return showsOtherNumbers(block, *numbers, likeness, astray); });
}
