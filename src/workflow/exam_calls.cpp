#include "workflow/exam_calls.h"

#include "foundation/format.h"
#include "foundation/log.h"
#include "foundation/paths.h"
#include "foundation/text.h"
#include "foundation/time.h"
#include "workflow/marking_kind.h"
#include "workflow/posts.h"
#include "workflow/result_image.h"
#include "workflow/standard_paper.h"
#include "workflow/work_task.h"

namespace {

QV_TASK_STATE sendStandardPaper(QvServer& server, const cv::Mat& image, const QvPaperInfo& paper,
                                const QvExamInfo& exam, const std::string& prefix) {
    const std::wstring path = qvConfig.get().tempFolder + L"StandardAnswer.jpg";
    if (! qvWriteImage(path, image)) {
        qvLog(L"保存标准试卷图片失败: " + path);
        qvPostWarningForWaitBox(L"保存标准试卷图片失败，请检查磁盘空间或权限，或者联系管理员！");
        return QV_TASK_STATE_FILE_UNWRITABLE;
    }
    std::string url;
    const QvCallResult stored = qvPutFile(server, kCallAttempts, path, prefix, lwFileName(path), url);
    if (! qvSucceeded(stored, L"上传标准试卷图片失败，"))
        return stored.state;
    const QvCallResult sent = qvCall(server, whileTransient, &QvServer::uploadStandardPaperInfo, exam, paper, url);
    if (qvSucceeded(sent, kStandardUploadFailed)) {
        qvServerStandardPaper.set(paper);
        qvStandardFromService = true;
    }
    return sent.state;
}

}  // namespace

std::string qvSetObjectPrefix(const QvExamInfo& exam) {
    const LwMutexLocker locker(qvWorkTask.lock);
    const LwCalendarTime start = lwLocalTime(qvWorkTask.startTimeMs);
    qvWorkTask.ossPrefix =
        qvFormatString("%04d%02d/%s/%s/%s/%s/", start.year, start.month, exam.schoolCode,
                       qvMarkingKind(exam.markingMode).keySegment, lwWstringToUtf8(exam.examCode), qvConfig.get().mac);
    return qvWorkTask.ossPrefix;
}

QvCallResult qvPutFile(QvServer& server, int attempts, const std::wstring& path, const std::string& prefix,
                       const std::wstring& name, std::string& url) {
    const std::wstring key = lwUtf8ToWstring(prefix) + name;
    QvCallResult result;
    result.state = retry(attempts, whileFailed, [&] { return server.uploadFile(path, key, url, result.message); });
    return result;
}

QvCallResult qvSendPaperData(QvServer& server, const QvExamInfo& exam, const QvPaperInfo& paper,
                             const std::string& imageUrl) {
    return qvIsHomeworkForm(exam) ? qvCallOnce(server, &QvServer::uploadErrorRegistryData, paper, imageUrl)
                                  : qvCallOnce(server, &QvServer::uploadPaperInfo, exam, paper, imageUrl);
}

QvCallResult qvSendStartNotice(QvServer& server, const QvExamInfo& exam) {
    return qvCall(server, whileTransient, &QvServer::notifyExamUploadStart, exam);
}

QvCallResult qvSendFinishNotice(QvServer& server, QvRepeatRule shouldRepeat, const QvExamInfo& exam) {
    return qvIsHomeworkForm(exam) ? qvCall(server, shouldRepeat, &QvServer::notifyErrorRegistryFinish, exam.examCode)
                                  : qvCall(server, shouldRepeat, &QvServer::notifyUploadFinish, exam);
}

QvCallResult qvAskForStandardPaper(QvServer& server, const QvExamInfo& exam, bool& held) {
    QvPaperInfo unused;
    held = false;
    return qvCall(server, whileFailed, &QvServer::getExamPageInfo, exam, unused, held);
}

QV_TASK_STATE qvUploadStandardPaper(QvServer& server, const cv::Mat& image, const QvPaperInfo& paper,
                                    const QvExamInfo& exam, const std::string& prefix) {
    bool held = qvStandardFromService;
    if (held && ! exam.examSheetId.empty()) {
        const QvCallResult asked = qvAskForStandardPaper(server, exam, held);
        if (! qvSucceeded(asked, kStandardQueryFailed))
            return asked.state;
    }
    return held ? QV_TASK_STATE_SUCCESS : sendStandardPaper(server, image, paper, exam, prefix);
}

bool qvSucceeded(const QvCallResult& result, const std::wstring& warning) {
    if (! result.ok())
        qvPostWarningForWaitBox(warning + result.text());
    return result.ok();
}
