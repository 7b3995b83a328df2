// Locates choice questions whose options are known: from the model paper, or from a rectangle that the operator drew.
#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <iterator>
#include <optional>
#include <vector>

#include "foundation/check.h"
#include "ocr/grids/drawn_grid.h"
#include "ocr/grids/full_filling_block_find.h"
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

// Pixels by which two questions' options may differ in size or pitch and still be printed alike, as a grid's
// rounding leaves them; and by which the whole of a grid of such options may differ in length.
constexpr int kShapeLeeway = 1;
constexpr int kShapeLengthLeeway = 2;

QvAxis optionsAxis(QV_BLOCK_ORDER order) {
    return order == QV_BLOCK_ORDER_ROWS ? QvAxis::X : QvAxis::Y;
}

QvAxis questionsAxis(QV_BLOCK_ORDER order) {
    return order == QV_BLOCK_ORDER_ROWS ? QvAxis::Y : QvAxis::X;
}

// The options of a question: their size, and how far each begins after the one before along the question.
struct OptionsShape {
    cv::Size option;
    int pitch = 0;

    bool near(const OptionsShape& other) const {
        return std::abs(option.width - other.option.width) <= kShapeLeeway &&
               std::abs(option.height - other.option.height) <= kShapeLeeway && samePitch(other);
    }

    bool samePitch(const OptionsShape& other) const { return std::abs(pitch - other.pitch) <= kShapeLeeway; }
};

OptionsShape shapeOf(const QvBlocksParam& grid, QV_BLOCK_ORDER order) {
    return {{grid.x.size, grid.y.size}, cvRound(qvAxisOf(grid, optionsAxis(order)).pitch())};
}

// The shape that more than half of the paper's questions of `options` options in `order` share, within a pixel: a form
// prints its options alike. One question drawn before will do, as its shape's grid is taken only where it is clearer
// and stands on other options than the grid found.
std::optional<OptionsShape> sharedShape(const std::vector<QvQuestionInfo>& questions, QV_BLOCK_ORDER order,
                                        int options) {
    std::vector<OptionsShape> shapes;
    for (const QvQuestionInfo& question : questions) {
        const std::optional<KnownOptions> known =
            qvIsChoice(question.type) && std::ssize(question.itemPos) == options && options > 1 ? knownOptions(question)
                                                                                                : std::nullopt;
        if (known && known->order == order)
            shapes.push_back(shapeOf(known->grid, order));
    }
    std::optional<OptionsShape> shared;
    std::ptrdiff_t most = 0;
    for (const OptionsShape& shape : shapes) {
        const std::ptrdiff_t alike =
            std::ranges::count_if(shapes, [&](const OptionsShape& other) { return shape.near(other); });
        if (alike > most && 2 * alike > std::ssize(shapes)) {
            most = alike;
            shared = shape;
        }
    }
    return shared;
}

// The drawn rectangle's ranges, with options of `shape` that may begin anywhere along the question that they fit.
QvBlocksSearchParam rangesOfShape(const cv::Rect& rect, QV_BLOCK_ORDER order, int questions, int options,
                                  const OptionsShape& shape) {
    constexpr int kSlack = 5;  // pixels that a grid may reach past the drawn rectangle, as from any drawing
    const bool rows = order == QV_BLOCK_ORDER_ROWS;
    QvBlocksSearchParam ranges = rangesOfDrawnQuestions(rect, order, questions, options);
    QvBlocksSearchAxis& along = rows ? ranges.x : ranges.y;
    QvBlocksSearchAxis& across = rows ? ranges.y : ranges.x;
    const int size = rows ? shape.option.width : shape.option.height;
    const int length = (options - 1) * shape.pitch + size;
    const int first = rows ? rect.x : rect.y;
    const int last = first + (rows ? rect.width : rect.height) - 1;
    along.itemSize = QvSearchRange::around(size, kShapeLeeway);
    along.gap = QvSearchRange::around(shape.pitch - size, kShapeLeeway);
    along.size = QvSearchRange::around(length, kShapeLengthLeeway);
    along.start = {first - kSlack, last + kSlack - length + 1, first, 0};
    along.end = {first - kSlack + length - 1, last + kSlack, last, 0};
    across.itemSize = QvSearchRange::around(rows ? shape.option.height : shape.option.width, kShapeLeeway);
    return ranges;
}

// Options more than half an option along their question from another grid's, or more than half their breadth across
// it, are other options: where the first of one lies on the question's number, the other's lies on the first option,
// and an area drawn over the edge of the row beside it may find that row's options in another size.
bool otherOptions(const QvBlocksParam& grid, const QvBlocksParam& other, QV_BLOCK_ORDER order,
                  const OptionsShape& shape) {
    const auto moved = [&](QvAxis axis) { return std::abs(qvAxisOf(grid, axis).start - qvAxisOf(other, axis).start); };
    const int breadth = order == QV_BLOCK_ORDER_ROWS ? shape.option.height : shape.option.width;
    return 2 * moved(optionsAxis(order)) > shape.pitch || 2 * moved(questionsAxis(order)) > breadth;
}

// An area of choices being drawn, and what the paper already holds.
struct DrawnChoices {
    const std::vector<QvQuestionInfo>& before;
    const cv::Mat& gray;
    const cv::Rect& rect;
    QV_BLOCK_ORDER order;
    int questions;
    int options;
};

// A rectangle drawn further out than the search lets a grid begin or end leaves it no room for the options, and it
// may settle on the number and the gaps between them, each on some print, from which every sheet would be read; or
// on a grid of the options' very shape a whole option along, its first on the number, as on a pupil's sheet taken
// for the model, where a filled circle stands out from the others. Where the questions drawn before share a shape of
// options, that shape is sought too, and the clearer grid is taken where its options lie at another pitch or
// elsewhere. Options of another size at the same pitch and place are the same options: there the question's own grid
// stands, as the shape of the one question before may be the one that went astray (half of each circle beside a
// filled one on a pupil's sheet can read clearer than the whole). Where nothing at all is found, nothing is: a
// rectangle drawn over the rows beside its own holds their options too, in the very shape sought.
QvBlocksParam heldToSharedShape(const QvBlocksParam& found, const DrawnChoices& drawn) {
    const std::optional<OptionsShape> shared = sharedShape(drawn.before, drawn.order, drawn.options);
    if (! shared)
        return found;
    const auto shapedRangesOf = [&](const cv::Rect& area) {
        return rangesOfShape(area, drawn.order, drawn.questions, drawn.options, *shared);
    };
    QvBlocksParam shaped;
    const bool takesShape =
        qvFindDrawnGrid(shaped, drawn.gray, drawn.rect, shapedRangesOf, qvFullFillingBlockFind,
                        {questionsAxis(drawn.order)}) &&
        qvBlocksQuality(shaped) > qvBlocksQuality(found) &&
        (! shapeOf(found, drawn.order).samePitch(*shared) || otherOptions(found, shaped, drawn.order, *shared));
    return takesShape ? shaped : found;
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
    if (! known ||
        ! qvFindDrawnGrid(grid, gray, rect, rangesOf, qvFullFillingBlockFind2, {questionsAxis(known->order)}))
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
    if (! qvFindDrawnGrid(grid, gray, rect, rangesOf, qvFullFillingBlockFind, {questionsAxis(order)}))
        return false;
    grid = heldToSharedShape(grid, {questions, gray, rect, order, questionNum, static_cast<int>(itemText.size())});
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
