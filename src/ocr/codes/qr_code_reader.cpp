#include "ocr/codes/qr_code_reader.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>

#include "foundation/check.h"
#include "foundation/log.h"
#include "foundation/text.h"
#include "imaging/qr/qr_geometry.h"
#include "imaging/qr/qr_locator.h"
#include "imaging/qr/qr_plugin.h"

namespace {

constexpr double kEnlargement = 2;

// Pixels of the joined page image.
const cv::Rect kPaperNumberArea(280, 50, 600, 320);
const std::array kStudentAreas = {cv::Rect(300, 200, 400, 400), cv::Rect(0, 0, 200, 500)};
const cv::Point kLabelPlay(30, 180);  // how far from this label the next pupil's may be stuck

// Sheets have been printed with the misspelt prefixes too.
constexpr std::array kExamPrefixes = {L"EXAM", L"exam", L"EAXM", L"eaxm", L"E", L"e"};
constexpr size_t kMinExamDigits = 2;

bool isDigitsAfter(std::wstring_view prefix, std::wstring_view text, size_t minDigits = 0) {
    return text.starts_with(prefix) && text.size() >= prefix.size() + minDigits &&
           qvIsAllDigits(text.substr(prefix.size()));
}

bool isNumber(std::wstring_view text) {
    return ! text.empty() && qvIsAllDigits(text);
}

bool isPaperNumber(std::wstring_view text) {
    return isNumber(text) || isDigitsAfter(L"A", text) || isDigitsAfter(L"a", text);
}

bool isExamCode(std::wstring_view text) {
    return std::ranges::any_of(kExamPrefixes,
                               [&](const wchar_t* prefix) { return isDigitsAfter(prefix, text, kMinExamDigits); });
}

bool isRegionalNumber(std::wstring_view text) {
    return isDigitsAfter(L"Q", text) || isDigitsAfter(L"q", text);
}

bool takeFirst(const std::vector<QvCodeResult>& codes, bool (*isWanted)(std::wstring_view), QvCodeResult& code) {
    const auto wanted = std::ranges::find_if(codes, isWanted, &QvCodeResult::text);
    if (wanted == codes.end()) {
        code.text.clear();
        return false;
    }
    code = *wanted;
    return true;
}

QvCodeResult loggedResult(const std::string& payload, const LwqrQuad& corners, const std::wstring& logPrefix) {
    QvCodeResult code;
    code.text = lwAnsiToWstring(payload);
    code.format = L"QR-Code";
    code.corners = corners;
    code.boundingRect = cv::boundingRect(corners);
    code.angle = lwqrDirection(corners[0], corners[1]) / kLwqrDegree;
    qvLog(logPrefix + code.text);
    return code;
}

}  // namespace

bool qvQrCodeDecodeByFinder(std::vector<QvCodeResult>& results, const cv::Mat& gray) {
    std::vector<LwqrFinder> finders;
    std::vector<LwqrCode> codes;
    lwqrFindCodes(finders, gray);
    lwqrDecodeCodes(codes, finders, gray);
    results.clear();
    for (const LwqrCode& code : codes) {
        // A symbol that begins in a mode our decoder lacks (ECI, say) comes out empty, and is left to the plug-in.
        if (! code.data.empty())
            results.push_back(loggedResult({code.data.begin(), code.data.end()}, code.corners, L"qrcode lw: "));
    }
    return ! results.empty();
}

bool qvQrCodeDecodeByDll(std::vector<QvCodeResult>& results, const cv::Mat& gray) {
    std::vector<PsyQrDcdResult> symbols;
    psyQrDcdDecode(symbols, gray);
    results.clear();
    for (const PsyQrDcdResult& symbol : symbols)
        results.push_back(loggedResult(symbol.text, symbol.corners, L"qrcode: "));
    return ! results.empty();
}

bool qvQrCodeDiscern(std::vector<QvCodeResult>& results, const cv::Mat& gray, int level) {
    QV_ASSERT(! gray.empty() && gray.type() == CV_8UC1);
    const auto decode = [&](const cv::Mat& image) {
        return qvQrCodeDecodeByFinder(results, image) ||
               (level >= QV_CODE_EFFORT_NORMAL && qvQrCodeDecodeByDll(results, image));
    };
    if (decode(gray))
        return true;
    if (level < QV_CODE_EFFORT_THOROUGH || ! decode(qvEnlargeForCodes(gray, kEnlargement)))
        return false;
    qvShrinkCodes(results, kEnlargement);
    return true;
}

bool qvQrCodeDiscernInRect(std::vector<QvCodeResult>& results, const cv::Mat& gray, cv::Rect rect, int level) {
    const cv::Rect clip = rect & cv::Rect({}, gray.size());
    if (clip.empty() || ! qvQrCodeDiscern(results, gray(clip), level))
        return false;
    qvPlaceCodes(results, clip.tl(), clip);
    return true;
}

bool qvIsAllDigits(std::wstring_view text) {
    return text.find_first_not_of(L"0123456789") == std::wstring_view::npos;
}

bool qvPaperNumberQrCodeDiscern(const cv::Mat& gray, QvCodeResult& code) {
    std::vector<QvCodeResult> codes;
    qvQrCodeDiscernInRect(codes, gray, kPaperNumberArea, QV_CODE_EFFORT_THOROUGH);
    return takeFirst(codes, isPaperNumber, code);
}

bool qvExamQrCodeDiscern(const cv::Mat& gray, QvCodeResult& code) {
    std::vector<QvCodeResult> codes;
    qvQrCodeDiscern(codes, gray, QV_CODE_EFFORT_NORMAL);
    return takeFirst(codes, isExamCode, code);
}

bool qvStudentIdQrCodeDiscernInRect(const cv::Mat& gray, QvStudentIdInfo& id, cv::Rect rect, int kinds) {
    std::vector<QvCodeResult> codes;
    qvQrCodeDiscernInRect(codes, gray, rect, QV_CODE_EFFORT_THOROUGH);
    for (const QvCodeResult& code : codes) {
        const bool regional = isRegionalNumber(code.text);
        const QV_STUDENT_ID_TYPE type = regional ? QV_STUDENT_ID_REGIONAL_QR_CODE : QV_STUDENT_ID_QR_CODE;
        if ((regional || isNumber(code.text)) && (kinds & type) != 0) {
            id.type = type;
            id.code = code;
            id.code.text.erase(0, regional ? 1 : 0);
            return true;
        }
    }
    id.type = static_cast<QV_STUDENT_ID_TYPE>(kinds);
    id.code = QvCodeResult();
    id.code.area = rect;
    return false;
}

bool qvStudentIdQrCodeDiscern(const cv::Mat& gray, QvStudentIdInfo& id, int kinds) {
    if (std::ranges::none_of(kStudentAreas,
                             [&](cv::Rect area) { return qvStudentIdQrCodeDiscernInRect(gray, id, area, kinds); }))
        return false;
    const cv::Rect symbol = id.code.boundingRect;
    id.code.area &= cv::Rect(symbol.tl() - kLabelPlay, symbol.br() + kLabelPlay);
    return true;
}
