#include <array>
#include <utility>

#include "foundation/text.h"
#include "sheets/form.h"

namespace sheets {
namespace {

constexpr int kAreaHeight = 140;
constexpr int kRightWrongPitch = 125;
constexpr double kRightWrongPoints = 2;
const cv::Size kScoreCell(50, 54);
const cv::Size kRightWrongBox(80, 30);
const cv::Size kSymbol(40, 36);

// By QV_COMMENT_SYMBOL_TYPE.
constexpr auto kSymbols = std::to_array<std::wstring_view>({L"?", L"v", L"/", L"x", L"\\", L"vx"});

constexpr auto kPrompts = std::to_array<std::wstring_view>({
    L"解方程，并写出检验过程。",
    L"在等腰三角形 ABC 中，求证两底角相等。",
    L"先化简，再求值。",
    L"某工程队修一条公路，求所需的天数。",
    L"已知一次函数的图象经过两点，求其解析式。",
    L"根据统计表回答下列问题。",
    L"计算下列各式，结果保留根号。",
});

size_t wholeDigits(std::wstring_view score) {
    return std::min(score.find(L'.'), score.size());
}

// Returns the cell's label as the reader spells it: the half point, then two places.
std::wstring writeScore(Form& form, const std::wstring& score, cv::Rect cell) {
    form.teacher.number(score, cell);
    std::wstring label = (wholeDigits(score) < score.size() ? L"+" : L"_") + score.substr(0, wholeDigits(score));
    label.resize(3, L'_');
    return label;
}

// A double box takes the tens on the left and the units on the right.
const QvQuestionInfo& printScoreBox(Form& form, cv::Rect area) {
    const cv::Rect units({area.br().x - kScoreCell.width - 14, area.y + 14}, kScoreCell);
    const cv::Rect tens = units - cv::Point(kScoreCell.width, 0);
    const cv::Rect box = form.design.doubleScoreBoxes ? tens | units : units;
    form.canvas.frame(box, form.boxWeight());
    form.canvas.text(L"得分", {centerOf(box).x, box.br().y + 14.0}, kQuestionNumber);

    QvQuestionInfo& question = form.addQuestion(QV_QUESTION_SCORE_BOX, box, form.design.areaPoints());
    std::wstring score = std::exchange(question.answer, {});
    question.score = lwLeadingDouble(score);
    if (form.design.doubleScoreBoxes) {
        form.canvas.fill(cv::Rect2d(units.x - kRule / 2, units.y, kRule, units.height));
        const size_t leading = wholeDigits(score) > 1 ? 1 : 0;
        question.answer = writeScore(form, score.substr(0, leading), tens);
        score.erase(0, leading);
    }
    question.answer += writeScore(form, score, units);
    return question;
}

void correct(Form& form, const std::wstring& symbol, cv::Rect place) {
    const auto type = static_cast<QV_COMMENT_SYMBOL_TYPE>(std::ranges::find(kSymbols, symbol) - kSymbols.begin());
    form.teacher.glyph(symbol, place);
    form.truth.commentSymbols.push_back(
        {.type = type, .text = symbol, .pos = place, .unsure = false, .probability = 1});
}

void printAnswerArea(Form& form, Kind kind) {
    const size_t index = form.answerAreas++;
    const cv::Rect area = form.flow.take(kAreaHeight);
    form.canvas.frame(area, kHairline);
    const QvQuestionInfo& question = kind == Kind::Scored
                                         ? printScoreBox(form, area)
                                         : form.addQuestion(QV_QUESTION_SUBJECTIVE, area, form.design.areaPoints());
    const std::wstring prompt(kPrompts[(form.design.title.size() + index) % kPrompts.size()]);
    form.canvas.text(question.questionNo + L"．" + prompt, area.tl() + cv::Point(10, 16), {.face = Face::Serif});

    const std::wstring symbol = entryOrBlank(form.answers.symbols, index);
    if (! symbol.empty() || question.score > 0)
        form.pupil.working(cv::Rect(area.tl() + cv::Point(30, 30), area.br()));
    if (! symbol.empty())
        correct(form, symbol, {area.tl() + cv::Point(300, 50) + cv::Point(23, 13) * (question.autoNo % 4), kSymbol});
}

void printRightWrongBox(Form& form, cv::Rect box) {
    const QvQuestionInfo& question = form.addQuestion(QV_QUESTION_RIGHT_WRONG, box, kRightWrongPoints);
    const int half = box.width / 2;
    form.canvas.text(question.questionNo, {box.x - 15.0, centerOf(box).y}, kQuestionNumber);
    form.canvas.frame(box, form.boxWeight());
    form.canvas.fill(cv::Rect2d(box.x + half, box.y, kHairline, box.height), grayInk(150));
    for (const wchar_t side : question.answer)
        form.teacher.glyph(L"/", cv::Rect(box.x + 11 + (side == L'F' ? half : 0), box.y + 6, 18, box.height - 12));
}

}  // namespace

void printAnswerAreas(Form& form, const Section& section) {
    form.flow.startSection(L"解答题（写出文字说明、证明过程或演算步骤）");
    for (int i = 0; i < section.count; ++i)
        printAnswerArea(form, section.kind);
}

void printRightWrongBoxes(Form& form, const Section& section) {
    form.flow.startSection(L"填空题（教师批改：对的划左格，错的划右格）");
    for (int left = section.count; left > 0;) {
        const cv::Rect line = form.flow.take(kRightWrongBox.height + 6);
        for (int x = line.x; x + kRightWrongPitch <= line.br().x && left > 0; x += kRightWrongPitch, --left)
            printRightWrongBox(form, {{x + 30, line.y}, kRightWrongBox});
    }
}

}  // namespace sheets
