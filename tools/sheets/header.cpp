#include <array>

#include "sheets/form.h"

namespace sheets {
namespace {

constexpr int kSquare = 12;
constexpr int kBar = 24;

struct Mark {
    int x;
    int y;
    int width;
};

constexpr auto kMarks = std::to_array<Mark>({
    {kLeft, kTop, kSquare},
    {kLeft + 132, kTop, kSquare},
    {kRight - 114, kTop, kSquare},
    {kRight, kTop, kSquare},
    {kLeft, kBottom, kSquare},
    {kLeft + 70, kBottom, kSquare},
    {kLeft + 160, kBottom, kBar},
    {kRight - 160, kBottom, kSquare},
    {kRight - 120, kBottom, kBar},
    {kRight, kBottom, kSquare},
});

constexpr auto kNotes = std::to_array<std::wstring_view>({
    L"1. 答题前请填写姓名和考号。",
    L"2. 选择题用 2B 铅笔填涂，",
    L"　修改时用橡皮擦干净。",
    L"3. 其余题目用黑色签字笔，",
    L"　在答题区域内作答。",
    L"4. 保持卡面清洁，不要折叠。",
});

constexpr int kNotesPitch = 19;
constexpr int kNumberPitch = 13;
constexpr Type kTitle = {.size = 20, .face = Face::Serif, .align = Align::Center};
constexpr Type kNumber = {.size = 20, .align = Align::Center};
constexpr Type kSmall = {.size = 11};

// Places on the front page.
const cv::Point kFrontTextAt(100, kTop);  // print here is what tells the front from the back
const cv::Point kTitleAt(400, 90);
const cv::Point kNameAt(150, 132);
const cv::Point kQrAt(630, 80);
const cv::Rect kNumberBox(484, 184, 236, 52);
const cv::Rect kNotesBox(540, 250, 180, 160);

// Places in the paper-number box.
const cv::Rect kAbsentBubble(47, 31, 27, 12);
const cv::Point kDigitsAt(175, 26);

void printAbsentBubble(Form& form, QV_FILL_KIND kind) {
    const cv::Rect bubble = kAbsentBubble + kNumberBox.tl();
    form.canvas.text(L"缺考", {kNumberBox.x + 10.0, centerOf(bubble).y}, kSmall);
    form.bubbles(bubble, {}, L" ", form.answers.absent ? L" " : L"");
    form.truth.absent = {.kind = kind, .pos = bubble, .filled = form.answers.absent, .unsure = false, .probability = 1};
}

void printNumberBox(Form& form) {
    const std::wstring& number = form.design.printedNumber;
    form.canvas.frame(kNumberBox, kHeavyFrame);
    form.canvas.text(L"试卷编号", kNumberBox.tl() + cv::Point(10, 16), {.size = 13});
    cv::Point2d at = kNumberBox.tl() + kDigitsAt;
    at.x -= kNumberPitch * (static_cast<double>(number.size()) - 1) / 2;
    for (const wchar_t digit : number) {
        form.canvas.text({&digit, 1}, at, kNumber);
        at.x += kNumberPitch;
    }
    form.truth.paperNumber.type = QV_PAPER_NUMBER_PRINTED;
    form.truth.paperNumber.printed = located(QvPrintedNumberInfo{.number = number, .pos = kNumberBox});
}

void printNotes(Canvas& canvas) {
    canvas.frame(kNotesBox, kHairline);
    cv::Point at = kNotesBox.tl() + cv::Point(10, 18);
    canvas.text(L"注意事项", at, {.face = Face::Bold});
    for (const std::wstring_view note : kNotes) {
        at.y += kNotesPitch;
        canvas.text(note, at, kSmall);
    }
}

}  // namespace

void printMargins(Form& form) {
    const int pages = form.design.pages();
    for (int page = 0; page < pages; ++page) {
        const int left = page * kPageWidth;
        form.truth.pagePos.emplace_back(left, 0, kPageWidth, kPageHeight);
        form.canvas.text(L"第 " + std::to_wstring(page + 1) + L" 页　共 " + std::to_wstring(pages) + L" 页",
                         cv::Point(left + kPageWidth / 2, kBottom), {.size = 11, .align = Align::Center});
        if (! form.design.locatingMarks)
            continue;
        for (const Mark& mark : kMarks)
            form.canvas.fill(cv::Rect(left + mark.x - mark.width / 2, mark.y - kSquare / 2, mark.width, kSquare));
    }
}

void printHeader(Form& form) {
    form.canvas.text(L"绝密 · 启用前", kFrontTextAt, {.size = 14});
    form.canvas.text(form.design.title + L"答题卡", kTitleAt, kTitle);
    if (form.design.thinHeader)
        return;
    form.canvas.text(L"学校 ______________　班级 __________　姓名 ____________", kNameAt,
                     {.size = 14, .face = Face::Serif});
    printNotes(form.canvas);
    if (! form.design.qrText.empty()) {
        form.truth.paperNumber.type = QV_PAPER_NUMBER_QR_CODE;
        form.truth.paperNumber.code = form.qrCode(form.design.qrText, kQrAt);
    }
    const bool boxed = ! form.design.printedNumber.empty();
    if (boxed)
        printNumberBox(form);
    printAbsentBubble(form, boxed ? QV_FILL_IN_PAPER_NUMBER_BOX : QV_FILL_SMEAR_BOX);
}

}  // namespace sheets
