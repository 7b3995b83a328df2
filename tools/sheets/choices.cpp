#include "sheets/form.h"

namespace sheets {
namespace {

constexpr double kPoints = 3;
constexpr double kNumberClearance = 4;  // any closer to a row, and the number may be taken for an option

// Where the bubbles of a section lie, in pixels of the joined page image.
struct Grid {
    cv::Size bubble;
    cv::Point across;  // from one option to the next in a row
    cv::Point down;    // in a column
    int rowPitch;
    int columnPitch;
};

const Grid kBoxGrid{{21, 11}, {27, 0}, {0, 16}, 20, 30};

constexpr Ink kRowShade = grayInk(215);
constexpr int kFirstRowTop = 14;  // pixels below the top of a box of choice rows

// Round bubbles keep a little more than a third of their diameter clear around them, as printed forms do.
constexpr int kCircleGap = 6;
constexpr int kCircleGapDown = 4;
constexpr int kCircleColumnGap = 14;
constexpr int kLetterRoom = 8;  // more between bubbles that have their letters before them

Grid gridOf(const Section& section) {
    if (section.circle == 0)
        return kBoxGrid;
    const int d = section.circle;
    const int wide = cvRound(d * section.oval);
    const int letter = section.letters == Letters::Before ? kLetterRoom : 0;
    return {{wide, d},
            {wide + kCircleGap + letter, 0},
            {0, d + kCircleGapDown},
            d + kCircleGap,
            wide + kCircleColumnGap + letter};
}

std::wstring_view heading(const Section& section) {
    if (section.options == 2)
        return L"判断题（正确的涂 T，错误的涂 F）";
    return section.multiple ? L"多项选择题（有多个选项符合题意）" : L"单项选择题（只有一个选项符合题意）";
}

cv::Rect printBox(Form& form, const Section& section, int height) {
    const cv::Rect box = form.flow.take(height);
    if (section.framed)
        form.canvas.frame(box, form.boxWeight());
    return box;
}

// The question's number takes the place of one more bubble before the first.
void printChoice(Form& form, const Section& section, cv::Point at, cv::Point step) {
    const cv::Rect number(at, gridOf(section).bubble);
    const cv::Point margin(1, 1);
    const cv::Rect pos(at - margin, number.br() + step * section.options + margin);
    QvQuestionInfo& question =
        form.addQuestion(section.multiple ? QV_QUESTION_MULTIPLE_CHOICE : QV_QUESTION_SINGLE_CHOICE, pos, kPoints);
    const cv::Point2d clearance(step.x > 0 ? kNumberClearance : 0, 0);
    form.canvas.text(question.questionNo, centerOf(number) - clearance, kQuestionNumber);
    question.itemText = eachOf(section.labels());
    question.itemPos =
        form.bubbles(number + step, step, section.labels(), question.answer, section.circle > 0, section.letters);
}

}  // namespace

// Numbered downwards, a column of a box at a time.
void printChoiceRows(Form& form, const Section& section) {
    const Grid grid = gridOf(section);
    const int groupPitch = (section.options + 1) * grid.across.x + 20;
    form.flow.startSection(heading(section));
    for (int left = section.count; left > 0;) {
        const int rows = section.rowsPerBox;
        const cv::Rect box = printBox(form, section, std::min(left, rows) * grid.rowPitch + 20);
        // Each band reaches half the gap between the rows above and below it, and runs across the whole box.
        const int bandTop = kFirstRowTop - (grid.rowPitch - grid.bubble.height) / 2;
        for (int row = 1; section.shadedRows && row < std::min(left, rows); row += 2)
            form.canvas.fill(cv::Rect2d(box.x + 3, box.y + bandTop + row * grid.rowPitch, box.width - 6, grid.rowPitch),
                             kRowShade);
        const int capacity = box.width / groupPitch * rows;
        for (int i = 0; i < capacity && left > 0; ++i, --left) {
            const cv::Point place(12 + i / rows * groupPitch, kFirstRowTop + i % rows * grid.rowPitch);
            printChoice(form, section, box.tl() + place, grid.across);
        }
    }
}

void printChoiceColumns(Form& form, const Section& section) {
    const Grid grid = gridOf(section);
    form.flow.startSection(heading(section));
    for (int left = section.count; left > 0;) {
        const cv::Rect box = printBox(form, section, section.options * grid.down.y + 36);
        for (int x = box.x + 13; x + grid.columnPitch < box.br().x && left > 0; x += grid.columnPitch, --left)
            printChoice(form, section, {x, box.y + 12}, grid.down);
    }
}

}  // namespace sheets
