// Locates choice questions whose options are known: from the model paper, or from a rectangle that the operator drew.
#include <algorithm>
#include <cstdlib>
#include <initializer_list>
#include <optional>

#include "foundation/check.h"
#include "ocr/grids/full_filling_block_find.h"
#include "ocr/grids/grid_on_print.h"
#include "ocr/grids/rects.h"
#include "ocr/questions/choice_band.h"
#include "ocr/questions/choice_question.h"
#include "paper/question_number.h"

namespace {

// Sizes are pixels of the joined page image, 100 to the inch.
constexpr int kMaxTrustedShift = 10;  // from the model's position; less for a smaller option

// A drawn rectangle may begin with the question's number, which takes about the room of one option.
constexpr int kMinNumberWidth = 16;
constexpr int kMinNumberHeight = 10;
constexpr int kMaxNumberRoom = 60;

// Times that a drawn rectangle is moved on one side to bring its grid onto the options.
constexpr int kMostRedrawings = 2;
// Two framings of a drawn rectangle are about as even when their wider margins differ by less than a quarter of the
// lines' pitch.
constexpr int kEvenFramings = 4;

struct KnownOptions {
    QvBlocksParam grid;
    QV_BLOCK_ORDER order = QV_BLOCK_ORDER_COLUMNS;
};

std::optional<KnownOptions> knownOptions(const QvQuestionInfo& question) {
    if (! std::ranges::all_of(question.itemPos, qvIsPlausibleRect))
        return std::nullopt;
    KnownOptions known;
    qvRectsToBlocksParam({question.itemPos}, known.grid, known.order);
    return known;
}

bool markNotFound(QvQuestionInfo& question) {
    question.locationDoubt = true;
    question.locationQuality = 0;
    return false;
}

void moveOnto(QvQuestionInfo& question, const QvBlocksParam& grid, QV_BLOCK_ORDER order) {
    std::vector<std::vector<cv::Rect>> rects;
    qvBlocksParamToRects(rects, grid, order);
    QV_ASSERT(rects.size() == 1);
    qvPlaceChoiceOptions(question, std::move(rects[0]));
    question.locationQuality = qvBlocksQuality(grid);
}

// 1 at the furthest that is still trusted.
double relativeShift(const QvBlocksAxis& found, const QvBlocksAxis& known) {
    return static_cast<double>(std::abs(found.start - known.start)) / std::min(known.size, kMaxTrustedShift);
}

// The further a grid is from where it should be, the clearer it has to be.
bool isDoubtful(double quality, double shift) {
    constexpr double kSmallShift = 0.5;
    return shift > 1 || quality < (shift > kSmallShift ? kQvSureChoiceQuality : kQvMinChoiceQuality);
}

// How far into a drawn rectangle of `length` along its options the first of them may begin.
int numberRoom(int length, int options, int least) {
    return std::clamp(cvRound(static_cast<double>(length) / options), least, kMaxNumberRoom);
}

QvBlocksSearchParam rangesOfOneQuestion(const cv::Rect& rect, const KnownOptions& known) {
    QvBlocksSearchParam ranges;
    qvMakeBlocksSearchParam(ranges, rect, known.grid.x.number, known.grid.y.number);
    if (known.order == QV_BLOCK_ORDER_ROWS)
        ranges.x.start.maxVal = rect.x + numberRoom(rect.width, known.grid.x.number, kMinNumberWidth);
    else
        ranges.y.start.maxVal = rect.y + numberRoom(rect.height, known.grid.y.number, kMinNumberHeight);
    return ranges;
}

// The search of a drawn rectangle lets its grid begin a little way in; where a question's number takes more room
// than that, as beside circles of 24 pixels, it may begin after the number, or else the number passes for the first
// option and every answer is read one option along.
QvBlocksSearchParam rangesOfDrawnQuestions(const cv::Rect& rect, QV_BLOCK_ORDER order, int questions, int options) {
    const bool rows = order == QV_BLOCK_ORDER_ROWS;
    QvBlocksSearchParam ranges;
    qvMakeBlocksSearchParam(ranges, rect, rows ? options : questions, rows ? questions : options);
    QvSearchRange& start = rows ? ranges.x.start : ranges.y.start;
    const int room =
        rows ? numberRoom(rect.width, options, kMinNumberWidth) : numberRoom(rect.height, options, kMinNumberHeight);
    start.maxVal = std::max(start.maxVal, (rows ? rect.x : rect.y) + room);
    return ranges;
}

// The rectangle with the side of `end` moved by `by` pixels, outwards when positive.
cv::Rect movedSide(cv::Rect rect, const QvGridEnd& end, int by) {
    int& start = end.axis == QvAxis::X ? rect.x : rect.y;
    int& length = end.axis == QvAxis::X ? rect.width : rect.height;
    start -= end.last ? 0 : by;
    length += by;
    return rect;
}

using GridFind = bool (*)(QvBlocksParam&, const cv::Mat&, const QvBlocksSearchParam&);

// The side of the drawn rectangle whose range holds the grid at its very limit, where print beyond it may have
// been cut off.
std::optional<QvGridEnd> pressedEnd(const QvBlocksParam& grid, const QvBlocksSearchParam& ranges) {
    for (const QvAxis axis : {QvAxis::X, QvAxis::Y}) {
        const QvBlocksAxis& found = axis == QvAxis::X ? grid.x : grid.y;
        const QvBlocksSearchAxis& range = axis == QvAxis::X ? ranges.x : ranges.y;
        if (found.start <= range.start.minVal)
            return QvGridEnd{axis, false};
        if (found.end >= range.end.maxVal)
            return QvGridEnd{axis, true};
    }
    return std::nullopt;
}

template <typename RangesOf>
bool findOnPrint(QvBlocksParam& grid, const cv::Mat& gray, const cv::Rect& rect, const RangesOf& rangesOf,
                 GridFind find, int redrawings = 0);

// The clearest grid on print of the rectangle with the side of `end` moved by each of `moves`, and `grid` itself
// when it is on print.
template <typename RangesOf>
bool clearestRedrawn(QvBlocksParam& grid, bool onPrint, const cv::Mat& gray, const cv::Rect& rect,
                     const RangesOf& rangesOf, GridFind find, int redrawings, const QvGridEnd& end,
                     std::initializer_list<int> moves) {
    std::optional<QvBlocksParam> clearest;
    if (onPrint)
        clearest = grid;
    for (const int by : moves) {
        QvBlocksParam found;
        if (findOnPrint(found, gray, movedSide(rect, end, by), rangesOf, find, redrawings + 1) &&
            (! clearest || qvBlocksQuality(found) > qvBlocksQuality(*clearest)))
            clearest = found;
    }
    if (clearest)
        grid = *clearest;
    return clearest.has_value();
}

// The search keeps a grid's ends within some 25 pixels of the drawn rectangle's. One drawn further past the options
// on a side leaves the grid of the given counts no room on them: it takes in a line of blank paper there and leaves
// out the options' line at the other end, and every question would read its neighbour's marks. One drawn through the
// outer options squeezes the grid between the lines of print, or onto a part of each option. Where some line of the
// grid stands off the print, the rectangle is drawn again a line shorter or half a line longer on the side where
// the grid slipped off; where the grid stands on print but at the limit of a range, half a line longer on that side
// as well. This is done as often as twice; of the grids that stand on print, the clearest is taken, and a drawing
// that gives none finds none.
template <typename RangesOf>
bool findOnPrint(QvBlocksParam& grid, const cv::Mat& gray, const cv::Rect& rect, const RangesOf& rangesOf,
                 GridFind find, int redrawings) {
    if (! qvIsPlausibleRect(rect))
        return false;
    const QvBlocksSearchParam ranges = rangesOf(rect);
    if (! find(grid, gray, ranges))
        return false;
    const std::optional<QvGridEnd> off = qvGridEndOffPrint(gray, grid);
    const bool last = redrawings == kMostRedrawings;
    if (off) {
        const int pitch = qvGridPitch(off->axis == QvAxis::X ? grid.x : grid.y);
        return ! last &&
               clearestRedrawn(grid, false, gray, rect, rangesOf, find, redrawings, *off, {-pitch, pitch / 2});
    }
    const std::optional<QvGridEnd> pressed = pressedEnd(grid, ranges);
    if (! pressed || last)
        return true;
    const int pitch = qvGridPitch(pressed->axis == QvAxis::X ? grid.x : grid.y);
    return clearestRedrawn(grid, true, gray, rect, rangesOf, find, redrawings, *pressed, {pitch / 2});
}

// How far the drawn rectangle reaches past the grid on the side that reaches further, along `axis`.
int widerMargin(const QvBlocksAxis& lines, const cv::Rect& drawn, QvAxis axis) {
    const int start = axis == QvAxis::X ? drawn.x : drawn.y;
    const int end = start + (axis == QvAxis::X ? drawn.width : drawn.height) - 1;
    return std::max(lines.start - start, end - lines.end);
}

// A rectangle drawn over a line of options more than the count that the operator gives, as over the first row of
// the next column's area, holds two grids of that count, each on print. It is taken to frame the one that it frames
// the more evenly, and where the two are framed about as evenly, it finds nothing: either may read every question
// from its neighbour's row.
template <typename RangesOf>
bool findInDrawn(QvBlocksParam& grid, const cv::Mat& gray, const cv::Rect& rect, const RangesOf& rangesOf,
                 GridFind find, QvAxis questionsAxis) {
    if (! findOnPrint(grid, gray, rect, rangesOf, find))
        return false;
    const bool before = qvPrintBesideGrid(gray, grid, questionsAxis, false, rect);
    const bool after = qvPrintBesideGrid(gray, grid, questionsAxis, true, rect);
    if (! before && ! after)
        return true;
    if (before && after)
        return false;
    QvBlocksAxis& lines = questionsAxis == QvAxis::X ? grid.x : grid.y;
    const int pitch = qvGridPitch(lines);
    QvBlocksAxis other = lines;
    other.start += before ? -pitch : pitch;
    other.end += before ? -pitch : pitch;
    const int margin = widerMargin(lines, rect, questionsAxis);
    const int otherMargin = widerMargin(other, rect, questionsAxis);
    const int evenness = pitch / kEvenFramings;
    if (margin + evenness <= otherMargin)
        return true;
    if (otherMargin + evenness > margin)
        return false;
    const QvGridEnd awayFrom{questionsAxis, before};
    return findOnPrint(grid, gray, movedSide(rect, awayFrom, -pitch), rangesOf, find) &&
           ! qvPrintBesideGrid(gray, grid, questionsAxis, ! before, rect);
}

// Questions already on the paper own their options. An area drawn over some of them, as one drawn a row off towards
// the next area after that area was drawn, would read two questions from one row.
bool takesOthersOptions(const std::vector<QvQuestionInfo>& questions,
                        const std::vector<std::vector<cv::Rect>>& optionLists) {
    const auto shared = [](const cv::Rect& a, const cv::Rect& b) {
        return 2 * (a & b).area() > std::min(a.area(), b.area());
    };
    for (const QvQuestionInfo& question : questions) {
        for (const cv::Rect& owned : question.itemPos) {
            for (const std::vector<cv::Rect>& options : optionLists) {
                if (std::ranges::any_of(options, [&](const cv::Rect& option) { return shared(owned, option); }))
                    return true;
            }
        }
    }
    return false;
}

QvAxis questionsAxis(QV_BLOCK_ORDER order) {
    return order == QV_BLOCK_ORDER_ROWS ? QvAxis::Y : QvAxis::X;
}

}  // namespace

bool qvRelocateChoiceQuestion(QvQuestionInfo& question, const cv::Mat& gray) {
    QV_ASSERT(! gray.empty() && gray.type() == CV_8UC1);
    if (question.itemPos.empty())
        return false;
    const auto known = knownOptions(question);
    if (! known)
        return markNotFound(question);
    QvBlocksSearchParam ranges;
    qvBlocksSearchParamFromBlocks(ranges, known->grid);
    QvBlocksParam grid;
    if (! qvFullFillingBlockFind(grid, gray, ranges))
        return markNotFound(question);
    moveOnto(question, grid, known->order);
    const double shift = std::max(relativeShift(grid.x, known->grid.x), relativeShift(grid.y, known->grid.y));
    question.locationDoubt = isDoubtful(question.locationQuality, shift);
    return true;
}

bool qvLocateChoiceQuestion(QvQuestionInfo& inOutPos, const cv::Mat& gray, const cv::Rect& rect, bool read) {
    QV_ASSERT(! gray.empty() && gray.type() == CV_8UC1);
    if (inOutPos.itemPos.empty())
        return false;
    const auto known = knownOptions(inOutPos);
    QvBlocksParam grid;
    const auto rangesOf = [&](const cv::Rect& drawn) { return rangesOfOneQuestion(drawn, *known); };
    if (! known || ! findInDrawn(grid, gray, rect, rangesOf, qvFullFillingBlockFind2, questionsAxis(known->order)))
        return markNotFound(inOutPos);
    moveOnto(inOutPos, grid, known->order);
    inOutPos.locationDoubt = inOutPos.locationQuality < kQvSureChoiceQuality;
    if (read)
        qvChoiceQuestionDiscern(inOutPos, gray);
    return true;
}

bool qvAddChoiceQuestions(std::vector<QvQuestionInfo>& questions, const cv::Mat& gray, const cv::Rect& rect,
                          QV_BLOCK_ORDER order, int questionNum, const std::vector<std::wstring>& itemText,
                          QV_QUESTION_TYPE type) {
    QV_ASSERT(! gray.empty() && gray.type() == CV_8UC1);
    QV_ASSERT(! itemText.empty() && questionNum > 0);
    // By the edges of the options, as every sheet's are relocated: down a column of circles the profile shows the
    // number and the rings' edges as strongly as the rings.
    const auto rangesOf = [&](const cv::Rect& drawn) {
        return rangesOfDrawnQuestions(drawn, order, questionNum, static_cast<int>(itemText.size()));
    };
    QvBlocksParam grid;
    if (! findInDrawn(grid, gray, rect, rangesOf, qvFullFillingBlockFind, questionsAxis(order)))
        return false;
    std::vector<std::vector<cv::Rect>> optionLists;
    qvBlocksParamToRects(optionLists, grid, order);
    if (takesOthersOptions(questions, optionLists))
        return false;
    for (std::vector<cv::Rect>& options : optionLists) {
        QvQuestionInfo& question = questions.emplace_back();
        question.type = type;
        question.itemText = itemText;
        question.locationDoubt = false;
        question.locationQuality = qvBlocksQuality(grid);
        question.autoNo = static_cast<int>(questions.size());
        qvPlaceChoiceOptions(question, std::move(options));
        qvChoiceQuestionDiscern(question, gray);
        qvAutoQuestionNumber(questions, questions.size() - 1);
    }
    return true;
}
