#include "bad_boxes.h"

#include <fmt/core.h>
#include <opencv2/core/utility.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <array>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "imaging/image_helpers.h"
#include "marked_form.h"
#include "ocr/grids/blocks_param.h"
#include "ocr/grids/rects.h"
#include "ocr/identity/handwritten_numeral_box.h"
#include "ocr/questions/score_box.h"

const char* const kBadBoxesUsage =
    "usage: measure_models bad [--count N] [--seed N] [--save IMAGE]\n"
    "  --save  writes the first boxes of each line, a row each\n";

namespace {

// Pixels of a page at 100 dpi. Boxes and a number's cells are printed as the hands command prints them.
constexpr int kScoreInset = 2;   // from a score box's cell, inside its frame, to what is written in it
constexpr int kNumberInset = 3;  // from a number's cell, line to line
constexpr int kDrawnAround = 6;  // of the rectangle that the operator draws around a number
constexpr int kMargin = 16;      // of paper around what is read
const cv::Scalar kPaper = cv::Scalar::all(255);
const cv::Scalar kRed(45, 35, 205);  // blue, green, red
const cv::Scalar kPen(90, 45, 35);   // of a ballpoint, as pupils write their numbers
// Of OpenCV's plain face, for a digit about two thirds of a cell's height.
constexpr double kScoreDigitScale = 1.3;
constexpr double kNumberDigitScale = 1;
const cv::Vec3b kWhite = cv::Vec3b::all(255);  // between the pictures shown

constexpr unsigned kDefaultCount = 100;
constexpr unsigned kShownPictures = 10;  // of each line, with --save
constexpr int kNoDigit = -1;

// Where one character goes and how it is written.
struct Place {
    cv::Rect cell;  // within its rules or frame
    int inset;
    cv::Scalar ink;
    double digitScale;  // of OpenCV's plain face

    cv::Rect inside() const {
        return {cell.x + inset, cell.y + inset, cell.width - 2 * inset, cell.height - 2 * inset};
    }
};

int nothing(cv::Mat3b& /*page*/, const Place& /*place*/, cv::RNG& /*random*/) {
    return kNoDigit;
}

// From black to the grey of a soft pencil.
int inkedOver(cv::Mat3b& page, const Place& place, cv::RNG& random) {
    constexpr int kLightest = 120;
    page(place.inside()).setTo(cv::Scalar::all(random.uniform(0, kLightest)));
    return kNoDigit;
}

int filledIn(cv::Mat3b& page, const Place& place, cv::RNG& /*random*/) {
    page(place.inside()).setTo(place.ink);
    return kNoDigit;
}

// A random walk of the pen, from the middle and within the cell, of a few dozen moves.
int scribbled(cv::Mat3b& page, const Place& place, cv::RNG& random) {
    constexpr int kFewestMoves = 15;
    constexpr int kMostMoves = 60;
    const cv::Rect area = place.inside();
    const int moves = random.uniform(kFewestMoves, kMostMoves + 1);
    const double spread = random.uniform(0.1, 0.25) * area.width;  // of each move, each way
    std::vector<cv::Point> walk{(area.tl() + area.br()) / 2};
    for (int move = 0; move < moves; ++move) {
        const cv::Point next =
            walk.back() + cv::Point(cvRound(random.gaussian(spread)), cvRound(random.gaussian(spread)));
        walk.emplace_back(std::clamp(next.x, area.x, area.br().x), std::clamp(next.y, area.y, area.br().y));
    }
    cv::polylines(page, walk, false, place.ink, random.uniform(1, 4), cv::LINE_AA);
    return kNoDigit;
}

// A digit of a printed face, its middle `drop` below the middle of the cell.
int digitAt(cv::Mat3b& page, const Place& place, cv::RNG& random, int drop) {
    const int value = random.uniform(0, 10);
    const std::string digit(1, static_cast<char>('0' + value));
    const double scale = place.digitScale * random.uniform(0.9, 1.2);
    const int thickness = random.uniform(1, 4);  // pixels, from a fine pen to a felt tip
    int baseline = 0;
    const cv::Size size = cv::getTextSize(digit, cv::FONT_HERSHEY_SIMPLEX, scale, thickness, &baseline);
    const cv::Point origin(place.cell.x + (place.cell.width - size.width) / 2,
                           place.cell.y + (place.cell.height + size.height) / 2 + drop);
    cv::putText(page, digit, origin, cv::FONT_HERSHEY_SIMPLEX, scale, place.ink, thickness, cv::LINE_AA);
    return value;
}

// Across the bottom of the cell, its middle on the line: the reader sees the upper half.
int cutDigit(cv::Mat3b& page, const Place& place, cv::RNG& random) {
    return digitAt(page, place, random, place.cell.height / 2);
}

int wellWritten(cv::Mat3b& page, const Place& place, cv::RNG& random) {
    return digitAt(page, place, random, 0);
}

// Each gives the digit that it wrote, if any.
using Drawing = int (*)(cv::Mat3b&, const Place&, cv::RNG&);

struct Kind {
    const char* name;
    Drawing draw;
    bool besideDigits;  // whether it says no score beside a digit in the other half of a double box too
};

// Nothing written beside a digit in the units is a score below 10, and an empty cell within a number is a gap.
constexpr std::array kKinds{
    Kind{"nothing written", nothing, false},     Kind{"inked over", inkedOver, true},
    Kind{"filled in", filledIn, true},           Kind{"scribbled over", scribbled, true},
    Kind{"a digit cut in half", cutDigit, true},
};

// What a picture holds and what its reader made of it.
struct Drawn {
    cv::Mat3b page;
    std::optional<std::wstring> truth;  // the digits, where every place holds one, however cut
};

std::optional<std::wstring> followedBy(const std::optional<std::wstring>& digits, int digit) {
    if (! digits || digit == kNoDigit)
        return std::nullopt;
    return *digits + static_cast<wchar_t>(L'0' + digit);
}

struct Reading {
    bool silent;     // read without a doubt flag, where no person would see it
    bool asWritten;  // and the same as the digits under the damage
};

// One line of the table: a kind of damage in one place.
struct Layout {
    const char* name;
    Drawn (*draw)(Drawing kind, cv::RNG& random);
    Reading (*read)(const Drawn& drawn);
    bool besideDigits;
};

cv::Mat3b paper(cv::Size inside) {
    cv::Mat3b page(inside.height + 2 * kMargin, inside.width + 2 * kMargin);
    page.setTo(kPaper);
    return page;
}

cv::Rect scoreBoxOf(BoxKind kind) {
    return {{kMargin, kMargin}, boxSize(kind)};
}

// A score box whose halves hold `halves`, a null drawing standing for the kind's own.
Drawn scoreBox(std::array<Drawing, 2> halves, BoxKind boxKind, Drawing kind, cv::RNG& random) {
    const cv::Rect box = scoreBoxOf(boxKind);
    Drawn drawn{paper(box.size()), L""};
    printBox(drawn.page, box, boxKind);
    const std::vector<cv::Rect> cells = scoreCells(box, boxKind);
    for (std::size_t half = 0; half < cells.size(); ++half) {
        const Place place{cells[half], kScoreInset, kRed, kScoreDigitScale};
        drawn.truth = followedBy(drawn.truth, (halves[half] ? halves[half] : kind)(drawn.page, place, random));
    }
    return drawn;
}

Reading readScoreBox(const Drawn& drawn, BoxKind kind) {
    QvQuestionInfo question = {.pos = {scoreBoxOf(kind)}};
    const bool read = qvScoreBoxQuestionDiscern(question, drawn.page,
                                                kind == BoxKind::Double ? QV_SCORE_BOX_DOUBLE : QV_SCORE_BOX_SINGLE);
    const bool silent = read && ! question.unsure;
    return {silent, silent && drawn.truth && question.score == std::stoi(*drawn.truth)};
}

cv::Rect numberRow() {
    return {{kMargin, kMargin}, numberRowSize()};
}

// Twelve digits, one of whose cells holds the kind instead. The truth is the number as a whole.
Drawn number(Drawing kind, cv::RNG& random) {
    const cv::Rect row = numberRow();
    Drawn drawn{paper(row.size()), L""};
    printNumberCells(drawn.page, row);
    const int spoilt = random.uniform(0, kNumberCells);
    for (int i = 0; const cv::Rect& cell : numberCells(row)) {
        const Place place{cell, kNumberInset, kPen, kNumberDigitScale};
        drawn.truth = followedBy(drawn.truth, (i++ == spoilt ? kind : wellWritten)(drawn.page, place, random));
    }
    return drawn;
}

Reading readNumber(const Drawn& drawn) {
    cv::Mat gray;
    lwcvToGray(drawn.page, gray);
    const cv::Rect drawnAround = qvGrowRect(numberRow(), kDrawnAround);
    QvHandwrittenNumberInfo info;
    const bool read = qvHandwrittenNumeralBoxDiscernInRect(info, gray, drawnAround, QV_BLOCK_ORDER_ROWS, kNumberCells);
    const bool silent = read && ! info.unsure;
    return {silent, silent && drawn.truth == info.number};
}

constexpr std::array<Layout, 5> kLayouts{{
    {"single box", [](Drawing kind, cv::RNG& random) { return scoreBox({}, BoxKind::Single, kind, random); },
     [](const Drawn& drawn) { return readScoreBox(drawn, BoxKind::Single); }, false},
    {"double box", [](Drawing kind, cv::RNG& random) { return scoreBox({}, BoxKind::Double, kind, random); },
     [](const Drawn& drawn) { return readScoreBox(drawn, BoxKind::Double); }, false},
    {"tens of a double box",
     [](Drawing kind, cv::RNG& random) {
         return scoreBox({nullptr, wellWritten}, BoxKind::Double, kind, random);
     },
     [](const Drawn& drawn) { return readScoreBox(drawn, BoxKind::Double); }, true},
    {"units of a double box",
     [](Drawing kind, cv::RNG& random) {
         return scoreBox({wellWritten, nullptr}, BoxKind::Double, kind, random);
     },
     [](const Drawn& drawn) { return readScoreBox(drawn, BoxKind::Double); }, true},
    {"a cell of a number", number, readNumber, true},
}};

struct Line {
    int silent = 0;
    int asWritten = 0;  // of the silent ones
    cv::Mat3b shown;
};

Line measured(const Kind& kind, const Layout& layout, unsigned count, cv::RNG& random) {
    Line line;
    for (unsigned i = 0; i < count; ++i) {
        const Drawn drawn = layout.draw(kind.draw, random);
        const Reading reading = layout.read(drawn);
        line.silent += reading.silent ? 1 : 0;
        line.asWritten += reading.asWritten ? 1 : 0;
        if (i < kShownPictures)
            cv::hconcat(
                line.shown.empty() ? std::vector<cv::Mat>{drawn.page} : std::vector<cv::Mat>{line.shown, drawn.page},
                line.shown);
    }
    return line;
}

void saveRows(std::vector<cv::Mat3b> rows, const std::string& path) {
    const int width = std::ranges::max(rows, {}, [](const cv::Mat3b& row) { return row.cols; }).cols;
    for (cv::Mat3b& row : rows)
        cv::copyMakeBorder(row, row, 0, 0, 0, width - row.cols, cv::BORDER_CONSTANT, kWhite);
    cv::Mat sheet;
    cv::vconcat(std::vector<cv::Mat>(rows.begin(), rows.end()), sheet);
    if (! cv::imwrite(path, sheet))
        throw std::runtime_error("cannot write " + path);
}

}  // namespace

bool measureBadBoxes(sheets::Options options) {
    const unsigned count = options.number("--count", kDefaultCount);
    const unsigned seed = options.number("--seed", 1);
    const std::string save = options.text("--save");
    options.rest(0);
    if (! qvScoreBoxInit() || ! qvHandwrittenNumeralBoxInit())
        throw std::runtime_error("cannot load the models");
    cv::setNumThreads(1);
    cv::RNG random(seed);
    std::vector<cv::Mat3b> shown;  // a row of each line
    int silentInAll = 0;
    for (const Kind& kind : kKinds) {
        for (const Layout& layout : kLayouts) {
            if (layout.besideDigits && ! kind.besideDigits)
                continue;
            const Line line = measured(kind, layout, count, random);
            fmt::print("{:<22}{:<24}{:>5} drawn {:>5} read without a doubt, {:>3} of them as written\n", kind.name,
                       layout.name, count, line.silent, line.asWritten);
            silentInAll += line.silent;
            shown.push_back(line.shown);
        }
    }
    if (! save.empty())
        saveRows(shown, save);
    return silentInAll == 0;
}
