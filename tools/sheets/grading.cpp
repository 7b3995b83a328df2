#include "sheets/grading.h"

#include <algorithm>
#include <optional>

#include "foundation/format.h"
#include "foundation/text.h"
#include "ocr/test_paper_discern.h"

namespace sheets {
namespace {

struct Reading {
    std::wstring text;
    bool doubted = false;
};

using Readings = std::vector<Reading>;

Readings answersOf(const QvPaperInfo& paper, std::initializer_list<QV_QUESTION_TYPE> types) {
    Readings readings;
    for (const QvQuestionInfo& question : paper.questions) {
        if (std::ranges::count(types, question.type) == 0)
            continue;
        const bool scored = question.type == QV_QUESTION_SCORE_BOX;
        readings.push_back({scored ? qvFormatWstring(L"%g", question.score) : question.answer,
                            question.locationDoubt || question.unsure});
    }
    return readings;
}

Readings stripCellsOf(const QvPaperInfo& paper) {
    Readings readings;
    for (const QvErrorGridInfo& strip : paper.errorGrids) {
        for (const QvErrorGridCell& cell : strip.cells)
            readings.push_back({cell.filled ? L"marked" : L"clear", cell.unsure});
    }
    return readings;
}

// Symbols have places, not an order: whatever is read counts towards the true symbol nearest to it.
Readings symbolsOf(const QvPaperInfo& paper, const QvPaperInfo& truth) {
    const double scale = static_cast<double>(paper.pagePos.front().width) / kPageWidth;
    Readings readings(truth.commentSymbols.size());
    for (const QvCommentSymbol& symbol : paper.commentSymbols) {
        const auto nearest = std::ranges::min_element(truth.commentSymbols, {}, [&](const QvCommentSymbol& drawn) {
            return cv::norm(drawn.pos.tl() * scale - symbol.pos.tl());
        });
        Reading& reading =
            truth.commentSymbols.empty() ? readings.emplace_back() : readings[nearest - truth.commentSymbols.begin()];
        reading.text += (reading.text.empty() ? L"" : L" ") + symbol.text;
        reading.doubted |= symbol.unsure;
    }
    return readings;
}

std::map<Item, Readings> readingsOf(const QvPaperInfo& paper, const QvPaperInfo& truth) {
    const std::wstring number = qvPaperNumberText(paper.paperNumber);
    const bool printed = paper.paperNumber.type == QV_PAPER_NUMBER_PRINTED;
    return {
        {Item::Identity, {{qvStudentIdText(paper.studentId), qvStudentIdIsDoubtful(paper.studentId)}}},
        {Item::PaperNumber, {{number, number.empty() || (printed && paper.paperNumber.printed.unsure)}}},
        {Item::AbsentMark, {{paper.absent.filled ? L"absent" : L"present", paper.absent.unsure}}},
        {Item::Choice, answersOf(paper, {QV_QUESTION_SINGLE_CHOICE, QV_QUESTION_MULTIPLE_CHOICE})},
        {Item::RightWrong, answersOf(paper, {QV_QUESTION_RIGHT_WRONG})},
        {Item::Score, answersOf(paper, {QV_QUESTION_SCORE_BOX})},
        {Item::StripCell, stripCellsOf(paper)},
        {Item::Symbol, symbolsOf(paper, truth)},
    };
}

// In order, as the marking service takes them: one that is missed or invented also spoils those behind it.
void compare(Grades& grades, Item item, Readings found, Readings expected) {
    const size_t count = std::max(found.size(), expected.size());
    found.resize(count, {L"(none)"});
    expected.resize(count, {L"(none)"});
    for (size_t i = 0; i < count; ++i) {
        Tally& tally = grades.tallies[item];
        if (found[i].text == expected[i].text) {
            ++(found[i].doubted ? tally.rightButDoubted : tally.right);
            continue;
        }
        ++(found[i].doubted ? tally.flagged : tally.wrong);
        grades.mistakes.push_back(qvFormatString("%s %d: \"%s\" for \"%s\"%s", nameOf(item), i + 1,
                                                 lwWstringToUtf8(found[i].text), lwWstringToUtf8(expected[i].text),
                                                 found[i].doubted ? ", doubted" : ""));
    }
}

}  // namespace

const char* nameOf(Item item) {
    constexpr std::array kNames = {"sheet",      "identity",        "choice", "paper number", "absent mark",
                                   "strip cell", "right/wrong box", "score",  "symbol"};
    return kNames.at(static_cast<size_t>(item));
}

Grades& Grades::operator+=(const Grades& other) {
    for (const auto& [item, more] : other.tallies) {
        Tally& tally = tallies[item];
        tally.right += more.right;
        tally.rightButDoubted += more.rightButDoubted;
        tally.flagged += more.flagged;
        tally.wrong += more.wrong;
    }
    mistakes.insert(mistakes.end(), other.mistakes.begin(), other.mistakes.end());
    return *this;
}

Grades grade(const Design& design, const Sheet& sheet) {
    QvDiscernParams params;
    params.scoreBoxType = design.doubleScoreBoxes ? QV_SCORE_BOX_DOUBLE : QV_SCORE_BOX_SINGLE;
    params.studentNumberLen = design.identityDigits;
    std::optional<QvPaperInfo> model;
    if (design.needsModel())
        model = make(design).truth;

    cv::Mat joined;
    QvPaperInfo paper;
    const QV_TASK_STATE state =
        qvDiscernPaper(sheet.image, joined, paper, params, design.mode(), model ? &*model : nullptr, true);
    if (state != QV_TASK_STATE_SUCCESS)
        return {{{Item::Sheet, {.flagged = 1}}}, {qvFormatString("refused with state %d", int{state})}};

    Grades grades{{{Item::Sheet, {.right = 1}}}, {}};
    const std::map<Item, Readings> found = readingsOf(paper, sheet.truth);
    for (const auto& [item, expected] : readingsOf(sheet.truth, sheet.truth)) {
        // An absent box of its own is read only through a model paper.
        if (item != Item::AbsentMark || model || sheet.truth.absent.kind == QV_FILL_IN_PAPER_NUMBER_BOX)
            compare(grades, item, found.at(item), expected);
    }
    return grades;
}

}  // namespace sheets
