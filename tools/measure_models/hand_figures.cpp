// Counts the readings against their goals and lists the misreads.
#include "hand_figures.h"

#include <fmt/core.h>

#include <algorithm>
#include <functional>
#include <map>

#include "foundation/text.h"

namespace {

// Per cent of the samples that the figure counts.
struct Goal {
    double limit;
    bool isMinimum;
};

// One number wrong without a flag in 125 is the most that may go by.
constexpr Goal kDigitsRight{99, true};
constexpr Goal kNumbersWrongUnflagged{0.8, false};
constexpr Goal kRightNumbersFlagged{10, false};
constexpr Goal kScoresRight{99, true};
constexpr Goal kScoresWrongUnflagged{0.3, false};
constexpr Goal kRightScoresFlagged{5, false};

struct Figure {
    const char* name;
    int count;
    int of;
    Goal goal;
};

template <typename Reading>
int countOf(const std::vector<Reading>& readings, const std::function<bool(const Reading&)>& counted) {
    return static_cast<int>(std::ranges::count_if(readings, counted));
}

char cellOf(const std::string& text, size_t cell) {
    return cell < text.size() ? text[cell] : ' ';
}

int rightDigits(const std::vector<NumberReading>& numbers) {
    int right = 0;
    for (const NumberReading& number : numbers) {
        for (size_t cell = 0; cell < number.truth.size(); ++cell)
            right += cellOf(number.read, cell) == number.truth[cell] ? 1 : 0;
    }
    return right;
}

int digitsOf(const std::vector<NumberReading>& numbers) {
    int digits = 0;
    for (const NumberReading& number : numbers)
        digits += static_cast<int>(number.truth.size());
    return digits;
}

bool isRight(const NumberReading& number) {
    return number.read == number.truth;
}

std::vector<ScoreReading> ofKind(const std::vector<ScoreReading>& scores, ScoreKind kind) {
    std::vector<ScoreReading> chosen;
    std::ranges::copy_if(scores, std::back_inserter(chosen),
                         [&](const ScoreReading& score) { return score.kind == kind; });
    return chosen;
}

std::vector<Figure> figuresOf(const HandReadings& readings) {
    const auto& numbers = readings.numbers;
    const auto& scores = readings.scores;
    const auto singles = ofKind(scores, ScoreKind::Single);
    const auto doubles = ofKind(scores, ScoreKind::Double);
    const int numberCount = static_cast<int>(numbers.size());
    const int scoreCount = static_cast<int>(scores.size());
    const std::function<bool(const ScoreReading&)> right = &ScoreReading::right;
    return {
        {"digits of numbers right", rightDigits(numbers), digitsOf(numbers), kDigitsRight},
        {"numbers wrong without a doubt flag",
         countOf<NumberReading>(numbers, [](const auto& n) { return ! isRight(n) && ! n.flagged; }), numberCount,
         kNumbersWrongUnflagged},
        {"right numbers flagged all the same",
         countOf<NumberReading>(numbers, [](const auto& n) { return isRight(n) && n.flagged; }), numberCount,
         kRightNumbersFlagged},
        {"scores right, single boxes", countOf(singles, right), static_cast<int>(singles.size()), kScoresRight},
        {"scores right, double boxes", countOf(doubles, right), static_cast<int>(doubles.size()), kScoresRight},
        {"scores right", countOf(scores, right), scoreCount, kScoresRight},
        {"scores wrong without a doubt flag",
         countOf<ScoreReading>(scores, [](const auto& s) { return ! s.right() && ! s.flagged; }), scoreCount,
         kScoresWrongUnflagged},
        {"right scores flagged all the same",
         countOf<ScoreReading>(scores, [](const auto& s) { return s.right() && s.flagged; }), scoreCount,
         kRightScoresFlagged},
    };
}

bool printFigure(const Figure& figure) {
    const double share = figure.of == 0 ? 0 : 100.0 * figure.count / figure.of;
    const bool met = figure.goal.isMinimum ? share >= figure.goal.limit : share <= figure.goal.limit;
    fmt::print("{:<38}{:>6} of {:<6}{:>7.2f} %   {} {:>4} %   {}\n", figure.name, figure.count, figure.of, share,
               figure.goal.isMinimum ? ">=" : "<=", figure.goal.limit, met ? "met" : "MISSED");
    return met;
}

void printCost(const char* name, double ms, int count) {
    fmt::print("{:<38}{:>8.2f} ms  over {}\n", name, count == 0 ? 0 : ms / count, count);
}

std::string columnsText(const Origin& origin) {
    std::string text;
    for (const int column : origin.columns)
        text += (text.empty() ? "" : " ") + std::to_string(column);
    return text;
}

const char* flagText(bool flagged) {
    return flagged ? ", flagged" : "";
}

void printNumberMisread(const NumberReading& number, std::map<std::string, int>& confusions) {
    fmt::print("number on sheet {}: {} read \"{}\"{}\n", number.origin.sheet, number.truth, number.read,
               flagText(number.flagged));
    for (size_t cell = 0; cell < number.truth.size(); ++cell) {
        const char read = cellOf(number.read, cell);
        if (read == number.truth[cell])
            continue;
        fmt::print("    cell {:>2}, tile column {:>3}: {} read '{}'\n", cell + 1, number.origin.columns.at(cell),
                   number.truth[cell], read);
        ++confusions[fmt::format("{}>{}", number.truth[cell], read)];
    }
}

void printScoreMisread(const ScoreReading& score) {
    const bool single = score.kind == ScoreKind::Single;
    fmt::print("{} score on sheet {}, box {}, tile column{} {}: {} read \"{}\" = {:g}{}{}\n",
               single ? "single" : "double", score.origin.sheet, score.origin.place + 1, single ? "" : "s",
               columnsText(score.origin), score.truth, score.read, score.score, score.crossed ? " crossed" : "",
               flagText(score.flagged));
}

}  // namespace

// A blank box comes to a score of 0 as well.
bool ScoreReading::right() const {
    const bool written = read.find_first_of("0123456789") != std::string::npos;
    return written && ! crossed && score == lwLeadingDouble(truth);
}

bool printFigures(const HandReadings& readings) {
    bool met = true;
    for (const Figure& figure : figuresOf(readings))
        met &= printFigure(figure);
    if (readings.failedSheets > 0)
        fmt::print("sheets that failed, all their readings wrong and flagged: {}\n", readings.failedSheets);
    const Costs& costs = readings.costs;
    fmt::print("processor time on one core:\n");
    printCost("  a cell", costs.cellMs, costs.cells);
    printCost("  a single box", costs.singleBoxMs, costs.singleBoxes);
    printCost("  a double box", costs.doubleBoxMs, costs.doubleBoxes);
    printCost("  a whole sheet, from its file", costs.sheetMs, costs.sheets);
    return met;
}

void printMisreads(const HandReadings& readings) {
    std::map<std::string, int> confusions;
    for (const NumberReading& number : readings.numbers) {
        if (! isRight(number))
            printNumberMisread(number, confusions);
    }
    std::string summary;
    for (const auto& [confusion, count] : confusions)
        summary += fmt::format(" {} x{}", confusion, count);
    fmt::print("cells, truth>read:{}\n", summary.empty() ? " none" : summary);
    for (const ScoreReading& score : readings.scores) {
        if (! score.right())
            printScoreMisread(score);
    }
}
