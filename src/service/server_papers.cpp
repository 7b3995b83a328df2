// The calls that carry a paper: the model paper in both directions, and each recognised sheet.
#include "foundation/log.h"
#include "service/server.h"
#include "service/wire/legacy_model_format.h"
#include "service/wire/page_info_format.h"
#include "service/wire/sheet_result_format.h"

namespace {

constexpr int kServiceCodeAlreadyStored = 5806;

// The picture's URL names the station. The service does not keep where the pages lay.
bool isSamePaper(QvPaperInfo stored, const QvPaperInfo& sent, const std::string& picUrl) {
    if (stored.pagePos.size() != sent.pagePos.size() || ! stored.pageUrls.at(0).starts_with(picUrl))
        return false;
    stored.pagePos = sent.pagePos;
    return qvSetPageInfoRequest({}, {}, stored, picUrl).body == qvSetPageInfoRequest({}, {}, sent, picUrl).body;
}

}  // namespace

QV_TASK_STATE QvServer::getExamPageInfo(const QvExamInfo& exam, QvPaperInfo& paper, bool& exists, int& code,
                                        std::wstring& message) {
    qvLog(L"查询试卷信息 " + exam.examCode);
    if (config.offlineDebug) {
        exists = false;
        return succeedWithoutRequest(code, message);
    }
    return jsonRequest(qvGetPageInfoRequest(station(), exam.examCode), code, message,
                       [&](const auto& reply) { exists = qvReadPageInfo(reply, paper); });
}

QV_TASK_STATE QvServer::setExamPageInfo(const QvExamInfo& exam, const QvPaperInfo& paper, const std::string& picUrl,
                                        int& code, std::wstring& message) {
    qvLog(L"上传标准试卷信息" + exam.examCode);
    const QvRequest request = qvSetPageInfoRequest(station(), exam.examCode, paper, picUrl);
    logBody(L"提交数据：", request.body);
    const QV_TASK_STATE result = jsonRequestNoReply(request, code, message);
    const bool alreadyStored = result == QV_TASK_STATE_SERVICE_ERROR && code == kServiceCodeAlreadyStored;
    return alreadyStored ? QV_TASK_STATE_ALREADY_EXISTS : result;
}

QV_TASK_STATE QvServer::confirmOwnPageInfo(const QvExamInfo& exam, const QvPaperInfo& paper, const std::string& picUrl,
                                           int& code, std::wstring& message) {
    QvPaperInfo stored;
    bool exists = false;
    const QV_TASK_STATE result = getExamPageInfo(exam, stored, exists, code, message);
    if (result != QV_TASK_STATE_SUCCESS)
        return result;
    return exists && isSamePaper(stored, paper, picUrl) ? QV_TASK_STATE_SUCCESS : QV_TASK_STATE_ALREADY_EXISTS;
}

QV_TASK_STATE QvServer::uploadStandardInfoLegacy(const QvExamInfo& exam, const QvPaperInfo& paper,
                                                 const std::string& imageUrl, int& code, std::wstring& message) {
    qvLog(L"上传标准试卷信息（老接口兼容）" + exam.examCode);
    const QvRequest request = qvLegacyModelRequest(station(), exam, paper, imageUrl);
    logBody(L"提交数据: ", request.body);
    return jsonRequestNoReply(request, code, message);
}

QV_TASK_STATE QvServer::uploadPaperInfo(const QvExamInfo& exam, const QvPaperInfo& paper, const std::string& imageUrl,
                                        int& code, std::wstring& message) {
    qvLog(L"上传学生试卷信息");
    const QvRequest request = qvSheetResultRequest(station(), exam, paper, imageUrl);
    logBody(L"提交数据: ", request.body.substr(request.body.find("&dispatcher=")));
    return jsonRequestNoReply(request, code, message);
}
