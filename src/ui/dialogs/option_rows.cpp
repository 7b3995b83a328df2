#include "ui/dialogs/option_rows.h"

#include <algorithm>

#include "foundation/paths.h"
#include "foundation/text.h"
#include "platform/twain/twain.h"

namespace {

constexpr wchar_t kAutomatic[] = L"自动识别";
constexpr char kPreferAutomatic[] = "如非必要，请设置自动识别";
constexpr char kPreferNoCheck[] = "如非必要，请设置不核对";
constexpr int kNoPaperSize = -1;

struct Item {
    const wchar_t* text;
    int value;
};

using Items = std::vector<Item>;

const Items kPaperSizes{{L"不设置", kNoPaperSize},
                        {L"NONE", 0},
                        {L"A1", 20},
                        {L"A2", 21},
                        {L"A3", 11},
                        {L"A4", 1},
                        {L"A5", 5},
                        {L"A6", 13},
                        {L"B", 8},
                        {L"B3", 12},
                        {L"B4", 6},
                        {L"B5LETTER", 2},
                        {L"B6", 7}};

// A value without an item shows as `otherwise`; where that is no item either, the value stays as it is.
QvOptionEditor combo(const Items& items, int value, const std::function<void(int)>& assign, const wchar_t* otherwise) {
    QvOptionEditor editor;
    for (const Item& item : items)
        editor.items.emplace_back(item.text);
    const auto shown = std::ranges::find(items, value, &Item::value);
    editor.show = [text = shown == items.end() ? otherwise : shown->text] { return text; };
    editor.store = [items, assign](const std::wstring& text) {
        if (const auto chosen = std::ranges::find(items, text, &Item::text); chosen != items.end())
            assign(chosen->value);
    };
    return editor;
}

template <typename Field>
QvOptionEditor choice(Field& field, const Items& items, const wchar_t* otherwise = nullptr) {
    return combo(
        items, field, [&field](int value) { field = static_cast<Field>(value); },
        otherwise ? otherwise : items.front().text);
}

QvOptionEditor paperSize(QvScannerConfig& scanner) {
    const auto assign = [&scanner](int size) {
        scanner.paperSizeSet = size != kNoPaperSize;
        scanner.paperSize = std::max(size, 0);
    };
    return combo(kPaperSizes, scanner.paperSizeSet ? scanner.paperSize : kNoPaperSize, assign, L"");
}

QvOptionEditor layout(QV_PAGE_LAYOUT& field) {
    const bool oneFold = field == QV_PAGE_LAYOUT_TOP_BOTTOM || field == QV_PAGE_LAYOUT_LEFT_RIGHT;
    return choice(
        field,
        {{kAutomatic, QV_PAGE_LAYOUT_AUTO}, {L"双面对折", QV_PAGE_LAYOUT_FOLDED}, {L"单面扫描", QV_PAGE_LAYOUT_SINGLE}},
        oneFold ? L"双面对折" : kAutomatic);
}

QvOptionEditor check(QV_CHECK_MODE& field, const wchar_t* againstModel, const wchar_t* requireText) {
    return choice(
        field,
        {{L"不核对", QV_CHECK_NONE}, {againstModel, QV_CHECK_AGAINST_MODEL}, {requireText, QV_CHECK_REQUIRE_TEXT}});
}

QvOptionEditor number(int& field) {
    return {.show = [&field] { return std::to_wstring(field); },
            .store = [&field](const std::wstring& text) { field = lwLeadingInt(text); }};
}

QvOptionEditor resolution(int& field) {
    return {.items = {kAutomatic, L"100", L"200", L"300"},
            .show = [&field] { return field > 0 ? std::to_wstring(field) : kAutomatic; },
            .store = number(field).store,
            .freeTextName = "edit_dpi"};
}

// An empty path stays empty, to be refused: with its separator it would name the root.
QvOptionEditor folder(std::wstring& field) {
    return {
        .show = [&field] { return field; },
        .store = [&field](const std::wstring& text) { field = text.empty() ? text : lwWithTrailingBackslash(text); }};
}

}  // namespace

std::vector<QvOptionRow> qvOptionRows(QvConfig& config) {
    QvScannerConfig& scanner = config.scanner;
    QvDiscernParams& discern = config.discern;
    return {
        {"扫描保存目录：", "edit_scanner_path", folder(config.scanFolder)},
        {"试卷保存目录：", "edit_save_path", folder(config.paperFolder)},
        {"扫描模式：", "combo_scanner_mode",
         choice(config.scanWhileUpload, {{L"先扫后传", false}, {L"边扫边传", true}})},
        {"扫描仪对折：", "combo_scanner_type",
         choice(scanner.softwareFold, {{L"扫描仪硬件支持", false}, {L"程序软件拼接", true}})},
        {"扫描纸张类型：", "combo_scanner_supported_type", paperSize(scanner)},
        {"扫描传输模式：", "combo_scanner_xfer_mode",
         choice(scanner.transferMode, {{L"文件传输", QV_TRANSFER_FILE}, {L"本地(内存)传输", QV_TRANSFER_NATIVE}})},
        {"扫描文件格式：", "combo_scanner_file_format",
         choice(scanner.fileFormat, {{L"JFIF", TWFF_JFIF}, {L"TIFF", TWFF_TIFF}, {L"BMP", TWFF_BMP}}, L"")},
        {"识别出错重试：", "combo_allow_refer_pos",
         choice(discern.allowReferPos, {{L"按标准坐标重试", true}, {L"不重试", false}})},
        {"识别失败时：", "combo_error_retry",
         choice(config.uploadUnrecognised, {{L"上传原图", true}, {L"不上传", false}})},
        {"试卷号长度：", "edit_exam_id_len", number(discern.examIdLen)},
        {"二选项类型：", "combo_choise_text_type",
         choice(discern.choiceTextType, {{L"TF", QV_CHOICE_TEXT_TRUE_FALSE}, {L"AB", QV_CHOICE_TEXT_LETTERS}})},
        {"评分框类型：", "combo_score_box_type",
         choice(discern.scoreBoxType, {{L"单框", QV_SCORE_BOX_SINGLE}, {L"双框", QV_SCORE_BOX_DOUBLE}})},
        {"第三方识别：", "combo_thirdparty_speed",
         choice(discern.thirdpartySpeed,
                {{L"最高识别率", 0}, {L"较高识别率", 1}, {L"均衡", 2}, {L"较高速度", 3}, {L"最高速度", 4}}, L"均衡")},
        {"学生信息方式：", "combo_student_id_type",
         choice(discern.studentIdType, {{kAutomatic, QV_STUDENT_ID_AUTO},
                                        {L"填涂方式", QV_STUDENT_ID_ANY_ROOM_SEAT},
                                        {L"二维码方式", QV_STUDENT_ID_QR_CODE},
                                        {L"区域版填涂方式", QV_STUDENT_ID_NUMBER},
                                        {L"区域版二维码方式", QV_STUDENT_ID_REGIONAL_QR_CODE}}),
         kPreferAutomatic},
        {"学生考号长度：", "edit_student_id_len", number(discern.studentNumberLen), "识别区域版填涂时生效"},
        {"分辨率DPI：", "combo_dpi", resolution(discern.inputDpi), kPreferAutomatic},
        {"图片排版方式：", "combo_layout", layout(discern.inputLayout), kPreferAutomatic},
        {"选择题方向：", "combo_choice_orientation",
         choice(discern.choiceOrientation, {{kAutomatic, QV_CHOICE_ORIENTATION_AUTO},
                                            {L"纵向排列", QV_CHOICE_ORIENTATION_VERTICAL},
                                            {L"横向排列", QV_CHOICE_ORIENTATION_HORIZONTAL}}),
         kPreferAutomatic},
        {"选择题最少选项数：", "edit_min_choice_item_num", number(discern.minChoiceItemNum), "2≤x≤10,如非必要,请设置2"},
        {"选择题最多选项数：", "edit_max_choice_item_num", number(discern.maxChoiceItemNum),
         "2≤x≤10,如非必要,请设置10"},
        {"核对试卷编号：", "combo_check_paper_id", check(discern.checkPaperId, L"核对", L"核对，且不能为空"),
         kPreferNoCheck},
        {"核对学生身份：", "combo_check_student_id", check(discern.checkStudentId, L"核对定位", L"核对定位和识别"),
         kPreferNoCheck},
        {"最多硬定位数：", "edit_max_location_doubt", number(discern.maxLocationDoubt), "最多定位疑问数，默认-1不限制"},
        {"最少定位符数：", "edit_min_anchor_num", number(discern.minPageAnchorNum), "可检测页面缺角，默认0不限制"},
        {"定位符阈值：", "combo_anchor_threshold",
         choice(discern.anchorThreshold,
                {{L"严格", QV_ANCHOR_STRICT}, {L"均衡", QV_ANCHOR_BALANCED}, {L"宽松", QV_ANCHOR_LOOSE}}, L"宽松"),
         "如果印刷不清楚，可设为宽松"},
        {"识别线程数：", "edit_ocr_thread", number(config.ocrThreads), "请根据CPU核心数设置，或默认2"},
        {"上传线程数：", "edit_upload_thread", number(config.uploadThreads), "请根据网络并发设置，或默认2"},
    };
}
