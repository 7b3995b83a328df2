#include "settings/user_keys.h"

#include "foundation/paths.h"
#include "foundation/text.h"
#include "settings/ini_values.h"

namespace {

constexpr wchar_t kGeneral[] = L"配置";
constexpr wchar_t kRecognition[] = L"识别";
constexpr wchar_t kStorage[] = L"OSS";
constexpr wchar_t kTrue[] = L"真";
constexpr wchar_t kFalse[] = L"假";

// How one kind of value goes from its text to its field, and back.
struct Form {
    decltype(QvUserKey::read) read;
    decltype(QvUserKey::text) text;
};

template <typename Assign>
Form textForm(const std::wstring& fallback, Assign assign, decltype(Form::text) text) {
    return {[=](const LwIniFile& file, const QvUserKey& key) {
                assign(qvReadIniString(file, key.section, key.name, fallback));
            },
            std::move(text)};
}

Form wideText(std::wstring& field, const std::wstring& fallback) {
    return textForm(
        fallback, [&field](const std::wstring& text) { field = text; }, [&field] { return field; });
}

Form narrowText(std::string& field) {
    return textForm(
        {}, [&field](const std::wstring& text) { field = lwWstringToUtf8(text); },
        [&field] { return lwUtf8ToWstring(field); });
}

// An empty value would name the root of the file system.
Form folder(std::wstring& field, const std::wstring& nameInHome) {
    const auto assign = [&field, nameInHome](const std::wstring& text) {
        field = lwWithTrailingBackslash(text.empty() ? lwHomeFolder() + L"/" + nameInHome : text);
    };
    return textForm({}, assign, [&field] { return field; });
}

enum class Sense { Plain, Inverted };

Form boolean(bool& field, const wchar_t* fallback, Sense sense = Sense::Plain) {
    const bool whenTrue = sense == Sense::Plain;
    return textForm(
        fallback, [&field, whenTrue](const std::wstring& text) { field = (text == kTrue) == whenTrue; },
        [&field, whenTrue] { return field == whenTrue ? kTrue : kFalse; });
}

Form paperSize(QvScannerConfig& scanner) {
    const auto assign = [&scanner](const std::wstring& text) {
        scanner.paperSizeSet = ! text.empty();
        scanner.paperSize = lwLeadingInt(text);
    };
    return textForm({}, assign, [&scanner] { return scanner.paperSizeSet ? std::to_wstring(scanner.paperSize) : L""; });
}

template <typename Field>
Form integer(Field& field, int fallback) {
    return {[&field, fallback](const LwIniFile& file, const QvUserKey& key) {
                field = static_cast<Field>(qvReadIniInt(file, key.section, key.name, fallback));
            },
            [&field] { return std::to_wstring(field); }};
}

struct Code {
    int stored;
    int value;
};

// The first code stands for every number and every value that is not listed.
int translate(const std::vector<Code>& codes, int Code::*from, int Code::*to, int number) {
    for (const Code& code : codes) {
        if (code.*from == number)
            return code.*to;
    }
    return codes.front().*to;
}

template <typename Field>
Form coded(Field& field, const std::vector<Code>& codes) {
    return {[&field, codes](const LwIniFile& file, const QvUserKey& key) {
                const int stored = qvReadIniInt(file, key.section, key.name, 0);
                field = static_cast<Field>(translate(codes, &Code::stored, &Code::value, stored));
            },
            [&field, codes] { return std::to_wstring(translate(codes, &Code::value, &Code::stored, field)); }};
}

QvUserKey key(const wchar_t* section, const wchar_t* name, Form form, QvKeyWriter writer = QvKeyWriter::BothPrograms) {
    return {section, name, std::move(form.read), std::move(form.text), writer};
}

}  // namespace

std::vector<QvUserKey> qvUserKeys(QvConfig& config) {
    QvDiscernParams& discern = config.discern;
    QvScannerConfig& scanner = config.scanner;
    return {
        key(kGeneral, L"MAC", narrowText(config.mac), QvKeyWriter::Nobody),
        key(kGeneral, L"TimeOut", integer(config.timeout, 8), QvKeyWriter::Nobody),
        key(kGeneral, L"ConectTimeOut", integer(config.connectTimeout, 5), QvKeyWriter::Nobody),
        key(kStorage, L"SpeedLimit", integer(config.oss.speedLimit, 30720), QvKeyWriter::Nobody),
        key(kStorage, L"SpeedTime", integer(config.oss.speedTime, 6), QvKeyWriter::Nobody),
        key(kGeneral, L"保存目录", folder(config.paperFolder, L"NC_OCR")),
        key(kGeneral, L"扫描目录", folder(config.scanFolder, L"OCR")),
        key(kGeneral, L"学校名称", wideText(config.schoolName, L"演示学校")),
        key(kGeneral, L"识别出错时参照标准试卷", boolean(discern.allowReferPos, kTrue)),
        key(kGeneral, L"上传无法识别的试卷", boolean(config.uploadUnrecognised, kFalse)),
        key(kGeneral, L"边扫边传模式", boolean(config.scanWhileUpload, kFalse)),
        key(kGeneral, L"扫描仪上下对折", boolean(scanner.softwareFold, kTrue, Sense::Inverted)),
        key(kGeneral, L"扫描仪纸张类型", paperSize(scanner)),
        key(kGeneral, L"扫描仪传输模式", integer(scanner.transferMode, QV_TRANSFER_FILE)),
        key(kGeneral, L"扫描仪文件格式", integer(scanner.fileFormat, 4)),
        key(kGeneral, L"识别线程数", integer(config.ocrThreads, 2)),
        key(kGeneral, L"上传线程数", integer(config.uploadThreads, 2)),
        key(kGeneral, L"试卷号长度", integer(discern.examIdLen, 7)),
        key(kRecognition, L"学生考号长度", integer(discern.studentNumberLen, 8)),
        key(kRecognition, L"分辨率", integer(discern.inputDpi, 0)),
        key(kRecognition, L"二选项选择题类型",
            coded(discern.choiceTextType, {{0, QV_CHOICE_TEXT_TRUE_FALSE}, {1, QV_CHOICE_TEXT_LETTERS}})),
        key(kRecognition, L"评分框类型",
            coded(discern.scoreBoxType, {{0, QV_SCORE_BOX_SINGLE}, {1, QV_SCORE_BOX_DOUBLE}})),
        key(kRecognition, L"选择题最少选项数", integer(discern.minChoiceItemNum, 2)),
        key(kRecognition, L"选择题最多选项数", integer(discern.maxChoiceItemNum, 10)),
        key(kRecognition, L"最多硬定位数", integer(discern.maxLocationDoubt, -1)),
        key(kRecognition, L"最少页面定位符数", integer(discern.minPageAnchorNum, 0)),
        key(kRecognition, L"试卷编号核对", integer(discern.checkPaperId, QV_CHECK_NONE)),
        key(kRecognition, L"学生信息核对", integer(discern.checkStudentId, QV_CHECK_NONE)),
        key(kRecognition, L"定位符阈值", integer(discern.anchorThreshold, QV_ANCHOR_STRICT)),
        key(kStorage, L"EndPoint", narrowText(config.oss.endPoint), QvKeyWriter::Assistant),
        key(kStorage, L"Bucket", narrowText(config.oss.bucket), QvKeyWriter::Assistant),
        key(kRecognition, L"选择题方向",
            coded(discern.choiceOrientation, {{-1, QV_CHOICE_ORIENTATION_AUTO},
                                              {1, QV_CHOICE_ORIENTATION_HORIZONTAL},
                                              {2, QV_CHOICE_ORIENTATION_VERTICAL}})),
        key(kRecognition, L"扫描方式",
            coded(discern.inputLayout, {{0, QV_PAGE_LAYOUT_AUTO},
                                        {1, QV_PAGE_LAYOUT_FOLDED},
                                        {1, QV_PAGE_LAYOUT_TOP_BOTTOM},
                                        {1, QV_PAGE_LAYOUT_LEFT_RIGHT},
                                        {2, QV_PAGE_LAYOUT_SINGLE}})),
        key(kRecognition, L"学生信息方式",
            coded(discern.studentIdType, {{0, QV_STUDENT_ID_AUTO},
                                          {1, QV_STUDENT_ID_ANY_ROOM_SEAT},
                                          {2, QV_STUDENT_ID_QR_CODE},
                                          {4, QV_STUDENT_ID_NUMBER},
                                          {8, QV_STUDENT_ID_REGIONAL_QR_CODE},
                                          {10, QV_STUDENT_ID_ANY_QR_CODE}})),
    };
}
