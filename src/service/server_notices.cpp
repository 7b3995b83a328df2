// The notices about the course of an upload.
#include "foundation/log.h"
#include "service/server.h"
#include "service/wire/notice_format.h"

QV_TASK_STATE QvServer::notifyUploadStart(const QvExamInfo& exam, int& code, std::wstring& message) {
    qvLog(L"上传开始通知 " + exam.examCode);
    return jsonRequestNoReply(qvUploadStartRequest(station(), exam.examCode), code, message);
}

QV_TASK_STATE QvServer::notifyUploadFinish(const QvExamInfo& exam, int& code, std::wstring& message) {
    qvLog(L"上传完成通知 " + exam.examCode);
    if (exam.markingMode != QV_MARKING_MODE_TRACELESS)
        return succeedWithoutRequest(code, message);
    return jsonRequestNoReply(qvUploadFinishRequest(station(), exam.examCode), code, message);
}

QV_TASK_STATE QvServer::notifyOcrError(const std::wstring& examCode, const std::vector<std::string>& urls, int& code,
                                       std::wstring& message) {
    if (urls.empty())
        return succeedWithoutRequest(code, message);
    qvLog(L"识别出错通知");
    const QvRequest request = qvOcrErrorRequest(station(), examCode, urls);
    logBody(L"提交数据: ", request.body.substr(request.body.find("&examineNo=")));
    return jsonRequestNoReply(request, code, message);
}

QV_TASK_STATE QvServer::updateOcrErrorRecord(const std::string& recordId, int& code, std::wstring& message) {
    qvLog(L"识别出错记录更新");
    return jsonRequestNoReply(qvOcrErrorFetchedRequest(station(), recordId), code, message);
}
