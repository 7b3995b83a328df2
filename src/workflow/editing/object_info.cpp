#include "workflow/editing/object_info.h"

#include <algorithm>
#include <array>

namespace {

struct ObjectKind {
    QV_OBJECT_TYPE type;
    std::wstring_view text;
    std::wstring_view notFound;
    QV_MARKING_MODE onlyFor = QV_MARKING_MODE_AUTO;  // which stands for every mode
};

// In the order they are offered.
constexpr auto kObjectKinds = std::to_array<ObjectKind>({
    {QV_OBJECT_FILLED_NUMBER, L"填涂学生考号", L"没有发现填涂学生考号"},
    {QV_OBJECT_QR_NUMBER, L"二维码学生考号", L"没有发现学生二维码"},
    {QV_OBJECT_BARCODE_NUMBER, L"条形码学生考号", L"没有发现学生条纹码"},
    {QV_OBJECT_ROOM_SEAT, L"填涂班级学号", L"没有发现填涂班级学号"},
    {QV_OBJECT_HANDWRITTEN_NUMBER, L"手写学生考号", L"没有发现学生手写考号框"},
    {QV_OBJECT_ABSENT_MARK, L"缺考填涂标记", L"没有发现填涂方块"},
    {QV_OBJECT_SINGLE_CHOICE, L"单选题", L"没有发现填涂选择题"},
    {QV_OBJECT_MULTIPLE_CHOICE, L"多选题", L"没有发现填涂选择题"},
    {QV_OBJECT_SCORE_BOX, L"评分框", L"没有发现评分框", QV_MARKING_MODE_TRACED},
    {QV_OBJECT_RIGHT_WRONG_BOX, L"对错批注框", L"没有发现矩形框", QV_MARKING_MODE_TRACED},
    {QV_OBJECT_SUBJECTIVE, L"主观题", L"没有发现矩形框", QV_MARKING_MODE_TRACELESS},
});

constexpr std::wstring_view kDigits = L"0123456789";
constexpr std::wstring_view kLetters = L"ABCDEFGHIJKLMNOPQRSTUVWXYZ";

// The count is typed by the operator, and must not decide how much memory is asked for.
constexpr int kMaxItemNumber = 100;

std::wstring textOf(QV_OBJECT_TYPE type, std::wstring_view ObjectKind::*text) {
    const auto* kind = std::ranges::find(kObjectKinds, type, &ObjectKind::type);
    return kind == kObjectKinds.end() ? std::wstring() : std::wstring(kind->*text);
}

}  // namespace

std::wstring qvObjectTypeText(QV_OBJECT_TYPE type) {
    return textOf(type, &ObjectKind::text);
}

std::wstring qvObjectNotFoundText(QV_OBJECT_TYPE type) {
    return textOf(type, &ObjectKind::notFound);
}

QV_OBJECT_TYPE qvObjectTypeFromText(std::wstring_view text) {
    const auto* kind = std::ranges::find(kObjectKinds, text, &ObjectKind::text);
    return kind == kObjectKinds.end() ? QV_OBJECT_SUBJECTIVE : kind->type;
}

std::vector<QV_OBJECT_TYPE> qvOfferedObjectTypes(QV_MARKING_MODE mode) {
    std::vector<QV_OBJECT_TYPE> types;
    for (const ObjectKind& kind : kObjectKinds) {
        if (mode == QV_MARKING_MODE_AUTO || kind.onlyFor == QV_MARKING_MODE_AUTO || kind.onlyFor == mode)
            types.push_back(kind.type);
    }
    return types;
}

std::wstring qvDefaultItemLines(QV_OBJECT_TYPE type, int itemNumber) {
    std::wstring lines;
    for (const wchar_t item : type == QV_OBJECT_FILLED_NUMBER ? kDigits : kLetters.substr(0, std::max(itemNumber, 0)))
        lines += {item, L'\n'};
    return lines;
}

std::wstring qvItemTextsToLines(const std::vector<std::wstring>& texts) {
    std::wstring lines;
    for (const std::wstring& text : texts)
        lines += text + L'\n';
    return lines;
}

std::vector<std::wstring> qvItemTextsFromLines(std::wstring_view lines, int itemNumber) {
    std::vector<std::wstring> texts(std::clamp(itemNumber, 0, kMaxItemNumber));
    for (std::wstring& text : texts) {
        text = lines.substr(0, lines.find_first_of(L"\r\n"));
        lines.remove_prefix(text.size());
        lines.remove_prefix(lines.starts_with(L"\r\n") ? 2 : std::min<std::size_t>(1, lines.size()));
    }
    return texts;
}
