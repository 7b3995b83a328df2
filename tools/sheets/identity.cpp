#include <zint.h>

#include "foundation/text.h"
#include "sheets/form.h"
#include "sheets/symbols.h"

namespace sheets {
namespace {

constexpr std::wstring_view kRising = L"0123456789";
constexpr std::wstring_view kFalling = L"9876543210";
constexpr Type kCaption = {.size = 13, .align = Align::Center};

// Every block lies where its reader looks when it has no model paper.
const cv::Point kBlockAt(176, 184);
const cv::Rect kAcrossBlock(kBlockAt, cv::Size(290, 84));
const cv::Rect kDownBlock(kLeft, 120, 41, 550);
const cv::Rect kQrLabel(kLeft, 180, 120, 150);
const cv::Rect kBarcodeLabel(kBlockAt, cv::Size(260, 110));

// Positions of the four digits in "03 27".
constexpr size_t kClassDigit = 0;
constexpr size_t kSeatDigit = 3;

std::wstring_view digitAt(const Form& form, size_t position, size_t count = 1) {
    const std::wstring_view identity = form.answers.identity;
    return position < identity.size() ? identity.substr(position, count) : L"";
}

// Two header rows, the second for the written number, above ten rows of bubbles.
void printNumberGrid(Form& form, QvStudentIdInfo& id) {
    constexpr int kColumnPitch = 30;
    constexpr int kMargin = 3;
    const cv::Rect box(kBlockAt, cv::Size(form.design.identityDigits * kColumnPitch + 2 * kMargin, 230));
    const cv::Rect firstCell(box.x + kMargin, box.y + 23, kColumnPitch, 28);
    const cv::Rect firstBubble(box.x + 8, box.y + 61, 20, 12);
    form.canvas.frame(box, kRule);
    form.canvas.frame(cv::Rect(box.x, firstCell.y, box.width, firstCell.height), kRule);
    form.canvas.text(L"准 考 证 号", {centerOf(box).x, box.y + 12.0}, kCaption);

    id.type = QV_STUDENT_ID_NUMBER;
    id.number = located(QvStudentNumberInfo{.pos = box, .number = form.answers.identity});
    for (int column = 0; column < form.design.identityDigits; ++column) {
        const cv::Point offset(column * kColumnPitch, 0);
        const cv::Rect cell = firstCell + offset;
        if (column > 0)
            form.canvas.fill(cv::Rect2d(cell.x, cell.y, kHairline, cell.height));
        form.pupil.number(digitAt(form, column), cell);
        id.number.itemPos.push_back(form.bubbles(firstBubble + offset, {0, 16}, kRising, digitAt(form, column)));
        id.number.itemText.push_back(eachOf(kRising));
    }
}

QvRoomSeatInfo classAndSeat(const Form& form, cv::Rect block) {
    QvRoomSeatInfo info;
    info.pos = block;
    info.classNumber = digitAt(form, kClassDigit, 2);
    info.seatNumber = digitAt(form, kSeatDigit, 2);
    info.locationDoubt = info.classUnsure = info.seatUnsure = false;
    info.locationQuality = info.classConfidence = info.seatConfidence = 1;
    return info;
}

void printClassSeatAcross(Form& form, QvStudentIdInfo& id) {
    const cv::Rect& box = kAcrossBlock;
    const auto half = [&](std::wstring_view caption, int top, size_t digit) {
        form.canvas.text(caption, box.tl() + cv::Point(25, top + 16), kCaption);
        for (int row = 0; row < 2; ++row)
            form.bubbles({box.x + 48, box.y + top + row * 18, 19, 14}, {24, 0}, kRising, digitAt(form, digit + row));
    };
    form.canvas.frame(box, kHeavyFrame);
    form.canvas.fill({box.x + 0.0, centerOf(box).y - kHeavyFrame / 2, box.width + 0.0, kHeavyFrame});
    half(L"班级", 5, kClassDigit);
    half(L"座号", 46, kSeatDigit);
    id.type = QV_STUDENT_ID_ROOM_SEAT_H;
    id.roomSeatH = classAndSeat(form, box);
}

void printClassSeatDown(Form& form, QvStudentIdInfo& id) {
    const cv::Rect& box = kDownBlock;
    const auto half = [&](std::wstring_view caption, int top, size_t digit) {
        form.canvas.text(caption, {centerOf(box).x, box.y + top + 238.0}, kCaption);
        for (int column = 0; column < 2; ++column)
            form.bubbles({box.x + 6 + column * 16, box.y + top, 13, 17}, {0, 22}, kFalling,
                         digitAt(form, digit + column));
    };
    form.canvas.frame(box, kHeavyFrame);
    half(L"座号", 8, kSeatDigit);
    half(L"班级", 283, kClassDigit);
    id.type = QV_STUDENT_ID_ROOM_SEAT_V;
    id.roomSeatV = classAndSeat(form, box);
}

void printHandwrittenCells(Form& form, QvStudentIdInfo& id) {
    const cv::Rect first(kBlockAt + cv::Point(-6, 30), cv::Size(36, 40));
    const cv::Rect row(first.x, first.y, first.width * form.design.identityDigits + 1, first.height + 1);
    form.canvas.text(L"考号（每格一个数字）", {centerOf(row).x, row.y - 14.0}, kCaption);
    form.canvas.frame(row, kHairline);

    id.type = QV_STUDENT_ID_HANDWRITTEN;
    id.handwritten = located(QvHandwrittenNumberInfo{.pos = row, .number = form.answers.identity});
    for (int i = 0; i < form.design.identityDigits; ++i) {
        const cv::Rect cell = first + cv::Point(i * first.width, 0);
        form.canvas.fill(cv::Rect2d(cell.x, cell.y, kHairline, cell.height));
        form.pupil.number(digitAt(form, i), cell);
        id.handwritten.itemPos.emplace_back(cell.tl() + cv::Point(1, 1), cell.br());
    }
}

// The place for a stick-on label, with the number in plain print at its foot. False when it stays empty.
bool printLabel(Form& form, cv::Rect label) {
    const std::wstring& identity = form.answers.identity;
    form.canvas.frame(label, kHairline);
    form.canvas.text(identity.empty() ? L"贴码区" : identity, {centerOf(label).x, label.br().y - 20.0}, kCaption);
    return ! identity.empty();
}

void printQrLabel(Form& form, QvStudentIdInfo& id) {
    const bool regional = form.design.identity == Identity::RegionalQrCode;
    id.type = regional ? QV_STUDENT_ID_REGIONAL_QR_CODE : QV_STUDENT_ID_QR_CODE;
    if (printLabel(form, kQrLabel))
        id.code = form.qrCode((regional ? L"Q" : L"") + form.answers.identity, kQrLabel.tl() + cv::Point(18, 18));
    id.code.text = form.answers.identity;
    id.code.area = kQrLabel;
}

void printBarcodeLabel(Form& form, QvStudentIdInfo& id) {
    constexpr int kModule = 2;
    id.type = QV_STUDENT_ID_BAR_CODE;
    id.code.area = kBarcodeLabel;
    if (! printLabel(form, kBarcodeLabel))
        return;
    const cv::Mat1b bars = zintModules(lwWstringToUtf8(form.answers.identity), BARCODE_CODE128);
    const int width = bars.cols * kModule;
    id.code.boundingRect = {kBarcodeLabel.x + (kBarcodeLabel.width - width) / 2, kBarcodeLabel.y + 18, width, 56};
    id.code.text = form.answers.identity;
    id.code.format = L"CODE-128";
    form.canvas.modules(bars, id.code.boundingRect);
}

}  // namespace

void printIdentity(Form& form) {
    QvStudentIdInfo& id = form.truth.studentId;
    switch (form.design.identity) {
        case Identity::None: return;
        case Identity::FilledNumber: return printNumberGrid(form, id);
        case Identity::ClassSeatAcross: return printClassSeatAcross(form, id);
        case Identity::ClassSeatDown: return printClassSeatDown(form, id);
        case Identity::QrCode:
        case Identity::RegionalQrCode: return printQrLabel(form, id);
        case Identity::Handwritten: return printHandwrittenCells(form, id);
        case Identity::Barcode: return printBarcodeLabel(form, id);
    }
}

}  // namespace sheets
