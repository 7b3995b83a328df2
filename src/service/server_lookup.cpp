// The calls that are made of other calls: from a paper number to an examination with its model paper, and what a
// marking mode sends before its first sheet.
#include <array>

#include "service/server.h"

namespace {

// Sheets were printed with the transposed spelling too.
constexpr std::array<std::wstring_view, 4> kExamPrefixes{L"EXAM", L"exam", L"EAXM", L"eaxm"};
constexpr size_t kCardPrefixLength = 2;
constexpr size_t kMinPrefixedLength = 3;

struct Lookup {
    enum Kind { Exam, Card, Outline, Chapter };

    Kind kind;
    std::wstring key;
};

// One number space serves every kind of paper; prefix and length tell them apart.
Lookup lookupOf(const QvPaperNumberInfo& number) {
    const std::wstring text = qvPaperNumberText(number);
    if (number.type == QV_PAPER_NUMBER_PRINTED)
        return {Lookup::Exam, text};
    for (const std::wstring_view prefix : kExamPrefixes) {
        if (text.size() > prefix.size() && text.starts_with(prefix))
            return {Lookup::Exam, text.substr(prefix.size())};
    }
    if (text.size() < kMinPrefixedLength)
        return {Lookup::Chapter, text};
    if (text[0] == L'E' || text[0] == L'e')
        return {Lookup::Card, text.substr(kCardPrefixLength)};
    return {qvFormKindOf(text) == QvFormKind::Outline ? Lookup::Outline : Lookup::Chapter, text};
}

}  // namespace

QV_TASK_STATE QvServer::getExamInfoByPaperNumber(const QvPaperNumberInfo& number, QvExamInfo& exam, QvPaperInfo& paper,
                                                 bool& hasModel, int& code, std::wstring& message) {
    // In the order of Lookup::Kind.
    constexpr std::array kQueries{&QvServer::getExamInfoByExamNumber, &QvServer::getExamInfoByCardQrId,
                                  &QvServer::getOutlineInfo, &QvServer::getAssistChapterInfo};
    const Lookup lookup = lookupOf(number);
    const QV_TASK_STATE result = (this->*kQueries.at(lookup.kind))(lookup.key, exam, paper, hasModel, code, message);
    if (result == QV_TASK_STATE_SUCCESS && hasModel)
        paper.paperNumber = number;
    return result;
}

QV_TASK_STATE QvServer::getExamInfoByExamNumber(const std::wstring& examCode, QvExamInfo& exam, QvPaperInfo& paper,
                                                bool& hasModel, int& code, std::wstring& message) {
    QV_TASK_STATE result = getExamInfo(examCode, exam, code, message);
    if (result != QV_TASK_STATE_SUCCESS)
        return result;
    if (exam.examSheetId.empty()) {
        result = getExamPageInfo(exam, paper, hasModel, code, message);
    } else {
        hasModel = true;
        result = getSheetInfo(paper, exam, exam.examSheetId, code, message);
    }
    paper.examName = exam.examName;
    paper.paperCode = exam.examCode;
    return result;
}

QV_TASK_STATE QvServer::getExamInfoByCardQrId(const std::wstring& qrId, QvExamInfo& exam, QvPaperInfo& paper,
                                              bool& hasModel, int& code, std::wstring& message) {
    std::wstring examId;
    std::wstring printedCard;
    QV_TASK_STATE result = getSheetQrCodeInfo(qrId, examId, printedCard, code, message);
    if (result == QV_TASK_STATE_SUCCESS)
        result = getSheetExamInfo(examId, exam, code, message);
    if (result != QV_TASK_STATE_SUCCESS)
        return result;

    // The pupils wrote on the version of the card that was printed, whichever one the service has by now.
    if (exam.examSheetId != printedCard)
        result = replaceSheet(exam, printedCard, code, message);
    if (result == QV_TASK_STATE_SUCCESS)
        result = getSheetInfo(paper, exam, printedCard, code, message);
    hasModel = true;
    paper.examName = exam.examName;
    paper.paperCode = exam.examCode;
    return result;
}

QV_TASK_STATE QvServer::uploadStandardPaperInfo(const QvExamInfo& exam, const QvPaperInfo& paper,
                                                const std::string& imageUrl, int& code, std::wstring& message) {
    if (qvIsHomeworkForm(exam))
        return succeedWithoutRequest(code, message);
    QV_TASK_STATE result = setExamPageInfo(exam, paper, imageUrl, code, message);
    if (result == QV_TASK_STATE_ALREADY_EXISTS)
        result = confirmOwnPageInfo(exam, paper, imageUrl, code, message);
    return result == QV_TASK_STATE_SUCCESS ? uploadStandardInfoLegacy(exam, paper, imageUrl, code, message) : result;
}

QV_TASK_STATE QvServer::notifyExamUploadStart(const QvExamInfo& exam, int& code, std::wstring& message) {
    return qvIsHomeworkForm(exam) ? succeedWithoutRequest(code, message) : notifyUploadStart(exam, code, message);
}
