// One connection to the marking service and its storage bucket. One thread uses it at a time: borrow it from
// qvServerConnectorPool. Every call gives back the service's (or libcurl's) code and message beside its result.
#pragma once

#include <json/forwards.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "foundation/curl_http.h"
#include "paper/paper_info.h"
#include "paper/task_state.h"
#include "service/exam_info.h"
#include "service/version_info.h"
#include "service/wire/error_registry_format.h"
#include "service/wire/request.h"
#include "settings/config.h"

class QvServer {
public:
    explicit QvServer(const QvServerConfig& settings);
    QvServer(const QvServer&) = delete;
    QvServer& operator=(const QvServer&) = delete;

    void setConfig(const QvServerConfig& settings);

    // Start-up. A failed time query still delivers the local clock.
    QV_TASK_STATE getServerTime(int64_t& milliseconds, int& code, std::wstring& message);
    QV_TASK_STATE checkUpdate(QvVersionInfo& info, int& code, std::wstring& message);
    QV_TASK_STATE getSchoolInfo(std::wstring& schoolName, std::string& schoolCode, int& code, std::wstring& message);

    // Examinations.
    QV_TASK_STATE getGradeList(std::vector<QvGradeInfo>& grades, int& code, std::wstring& message);
    QV_TASK_STATE getSubjectList(const QvGradeInfo& grade, std::vector<QvSubjectInfo>& subjects, int& code,
                                 std::wstring& message);
    QV_TASK_STATE getExamList(int& pageTotal, std::vector<QvExamInfo>& exams, const QvGradeInfo& grade,
                              const QvSubjectInfo& subject, const std::wstring& keyword, int pageNo, int& code,
                              std::wstring& message);
    QV_TASK_STATE getExamInfo(const std::wstring& examCode, QvExamInfo& exam, int& code, std::wstring& message);

    // An examination together with its model paper, whichever kind of paper the number names.
    QV_TASK_STATE getExamInfoByPaperNumber(const QvPaperNumberInfo& number, QvExamInfo& exam, QvPaperInfo& paper,
                                           bool& hasModel, int& code, std::wstring& message);
    QV_TASK_STATE getExamInfoByExamNumber(const std::wstring& examCode, QvExamInfo& exam, QvPaperInfo& paper,
                                          bool& hasModel, int& code, std::wstring& message);

    // Model papers made on a device. uploadStandardPaperInfo sends the forms that the marking mode needs.
    QV_TASK_STATE getExamPageInfo(const QvExamInfo& exam, QvPaperInfo& paper, bool& exists, int& code,
                                  std::wstring& message);
    QV_TASK_STATE uploadStandardPaperInfo(const QvExamInfo& exam, const QvPaperInfo& paper, const std::string& imageUrl,
                                          int& code, std::wstring& message);
    QV_TASK_STATE setExamPageInfo(const QvExamInfo& exam, const QvPaperInfo& paper, const std::string& picUrl,
                                  int& code, std::wstring& message);
    QV_TASK_STATE uploadStandardInfoLegacy(const QvExamInfo& exam, const QvPaperInfo& paper,
                                           const std::string& imageUrl, int& code, std::wstring& message);

    // Answer cards designed on the service. These have no offline answer.
    QV_TASK_STATE getSheetQrCodeInfo(const std::wstring& qrId, std::wstring& examId, std::wstring& examSheetId,
                                     int& code, std::wstring& message);
    QV_TASK_STATE getSheetExamInfo(const std::wstring& examId, QvExamInfo& exam, int& code, std::wstring& message);
    QV_TASK_STATE replaceSheet(const QvExamInfo& exam, const std::wstring& examSheetId, int& code,
                               std::wstring& message);
    QV_TASK_STATE getSheetInfo(QvPaperInfo& paper, const QvExamInfo& exam, const std::wstring& examSheetId, int& code,
                               std::wstring& message);

    // Homework error-registry forms.
    QV_TASK_STATE getAssistChapterInfo(const std::wstring& formId, QvExamInfo& exam, QvPaperInfo& paper, bool& hasModel,
                                       int& code, std::wstring& message);
    QV_TASK_STATE getOutlineInfo(const std::wstring& formId, QvExamInfo& exam, QvPaperInfo& paper, bool& hasModel,
                                 int& code, std::wstring& message);
    QV_TASK_STATE uploadErrorRegistryData(const QvPaperInfo& paper, const std::string& imageUrl, int& code,
                                          std::wstring& message);
    QV_TASK_STATE notifyErrorRegistryFinish(const std::wstring& formId, int& code, std::wstring& message);

    // One recognised sheet whose image is already in the bucket.
    QV_TASK_STATE uploadPaperInfo(const QvExamInfo& exam, const QvPaperInfo& paper, const std::string& imageUrl,
                                  int& code, std::wstring& message);

    // Notices. notifyExamUploadStart leaves out the start notice for a homework form.
    QV_TASK_STATE notifyExamUploadStart(const QvExamInfo& exam, int& code, std::wstring& message);
    QV_TASK_STATE notifyUploadStart(const QvExamInfo& exam, int& code, std::wstring& message);
    QV_TASK_STATE notifyUploadFinish(const QvExamInfo& exam, int& code, std::wstring& message);
    QV_TASK_STATE notifyOcrError(const std::wstring& examCode, const std::vector<std::string>& urls, int& code,
                                 std::wstring& message);
    QV_TASK_STATE updateOcrErrorRecord(const std::string& recordId, int& code, std::wstring& message);

    // Files. A download needs no connection, so any thread may make one.
    QV_TASK_STATE uploadFile(const std::wstring& path, const std::wstring& key, std::string& url,
                             std::wstring& message);
    static QV_TASK_STATE downloadFile(const std::string& url, const std::wstring& path, int& code,
                                      std::wstring& message);

private:
    using PayloadReader = std::function<void(const Json::Value& document)>;

    // True when the exchange was completed, whatever its HTTP status.
    bool httpRequest(const QvRequest& request, std::string& reply, int& code, std::wstring& errorText);

    // One exchange. The reader sees only a successful reply, and may refuse it with QvBadPayload.
    QV_TASK_STATE jsonRequest(QvRequest request, int& code, std::wstring& message, const PayloadReader& read);

    // For a call that only tells the service something, and so has nothing to do offline.
    QV_TASK_STATE jsonRequestNoReply(const QvRequest& request, int& code, std::wstring& message);

    static QV_TASK_STATE succeedWithoutRequest(int& code, std::wstring& message);

    // Unless the transport is about to log the whole request.
    void logBody(const wchar_t* label, std::string_view body) const;

    // After a refusal of the page info as a duplicate: success if what the service holds is this very paper, left
    // there by an attempt that broke off later.
    QV_TASK_STATE confirmOwnPageInfo(const QvExamInfo& exam, const QvPaperInfo& paper, const std::string& picUrl,
                                     int& code, std::wstring& message);

    QV_TASK_STATE getFormInfo(QvFormKind kind, const std::wstring& formId, QvExamInfo& exam, QvPaperInfo& paper,
                              bool& hasModel, int& code, std::wstring& message);
    QV_TASK_STATE getExamInfoByCardQrId(const std::wstring& qrId, QvExamInfo& exam, QvPaperInfo& paper, bool& hasModel,
                                        int& code, std::wstring& message);

    QvStation station() const { return {config.platform, config.mac}; }

    QvServerConfig config;
    CurlHttp http;
};
