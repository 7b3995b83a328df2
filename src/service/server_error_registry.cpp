// The calls for homework error-registry forms.
#include "foundation/log.h"
#include "service/server.h"

QV_TASK_STATE QvServer::getAssistChapterInfo(const std::wstring& formId, QvExamInfo& exam, QvPaperInfo& paper,
                                             bool& hasModel, int& code, std::wstring& message) {
    qvLog(L"查询教辅章节信息" + formId);
    return getFormInfo(QvFormKind::Chapter, formId, exam, paper, hasModel, code, message);
}

QV_TASK_STATE QvServer::getOutlineInfo(const std::wstring& formId, QvExamInfo& exam, QvPaperInfo& paper, bool& hasModel,
                                       int& code, std::wstring& message) {
    qvLog(L"查询导学稿信息" + formId);
    return getFormInfo(QvFormKind::Outline, formId, exam, paper, hasModel, code, message);
}

QV_TASK_STATE QvServer::getFormInfo(QvFormKind kind, const std::wstring& formId, QvExamInfo& exam, QvPaperInfo& paper,
                                    bool& hasModel, int& code, std::wstring& message) {
    if (config.offlineDebug) {
        hasModel = false;
        exam.examCode = formId;
        exam.markingMode = QV_MARKING_MODE_ERROR_REGISTRY_FORM;
        exam.examName = paper.examName = L"离线测试";
        if (kind == QvFormKind::Chapter)
            exam.sectionId = paper.paperCode = L"";
        return succeedWithoutRequest(code, message);
    }
    return jsonRequest(qvFormInfoRequest(station(), kind, formId), code, message, [&](const auto& reply) {
        qvReadFormInfo(reply, kind, formId, exam, paper);
        hasModel = true;
    });
}

QV_TASK_STATE QvServer::uploadErrorRegistryData(const QvPaperInfo& paper, const std::string& imageUrl, int& code,
                                                std::wstring& message) {
    qvLog(L"上传错题登记表信息");
    if (config.offlineDebug)
        return succeedWithoutRequest(code, message);
    const QvRequest request = qvErrorRegistryDataRequest(station(), paper, imageUrl);
    logBody(L"提交数据:", request.body);
    return jsonRequestNoReply(request, code, message);
}

QV_TASK_STATE QvServer::notifyErrorRegistryFinish(const std::wstring& formId, int& code, std::wstring& message) {
    qvLog(L"上传错题登记表完成通知" + formId);
    return jsonRequestNoReply(qvErrorRegistryFinishRequest(station(), formId), code, message);
}
