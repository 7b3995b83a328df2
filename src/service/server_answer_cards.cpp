// The calls for answer cards that were designed on the service.
#include "foundation/log.h"
#include "service/server.h"
#include "service/wire/answer_card_format.h"
#include "service/wire/exam_format.h"
#include "service/wire/reply.h"

QV_TASK_STATE QvServer::getSheetQrCodeInfo(const std::wstring& qrId, std::wstring& examId, std::wstring& examSheetId,
                                           int& code, std::wstring& message) {
    qvLog(L"查询答题卡二维码信息 id=" + qrId);
    return jsonRequest(qvCardQrCodeRequest(qrId), code, message, [&](const auto& reply) {
        const Json::Value& payload = qvAnswerCardPayload(reply);
        examId = qvJsonWstring(payload, "examId");
        examSheetId = qvJsonWstring(payload, "examSheetId");
    });
}

QV_TASK_STATE QvServer::getSheetExamInfo(const std::wstring& examId, QvExamInfo& exam, int& code,
                                         std::wstring& message) {
    qvLog(L"查询考试信息 id=" + examId);
    return jsonRequest(qvCardExamRequest(station(), examId), code, message,
                       [&](const auto& reply) { qvReadExamInfo(qvAnswerCardPayload(reply), exam); });
}

QV_TASK_STATE QvServer::replaceSheet(const QvExamInfo& exam, const std::wstring& examSheetId, int& code,
                                     std::wstring& message) {
    qvLog(L"更改在线制卡的答题卡版本 " + exam.examId + L" " + examSheetId);
    return jsonRequest(qvReplaceCardRequest(exam.examId, examSheetId), code, message, [](const auto&) {});
}

QV_TASK_STATE QvServer::getSheetInfo(QvPaperInfo& paper, const QvExamInfo& exam, const std::wstring& examSheetId,
                                     int& code, std::wstring& message) {
    qvLog(L"查询在线制卡的答题卡信息 " + exam.examId + L" " + examSheetId);
    return jsonRequest(qvCardRequest(exam.examId, examSheetId), code, message,
                       [&](const auto& reply) { qvReadAnswerCard(reply, exam.markingMode, paper); });
}
