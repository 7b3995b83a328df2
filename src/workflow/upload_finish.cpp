#include "workflow/upload_finish.h"

#include "foundation/aliyun_oss.h"
#include "foundation/log.h"
#include "foundation/paths.h"
#include "foundation/text.h"
#include "workflow/batch_folders.h"
#include "workflow/exam_calls.h"
#include "workflow/posts.h"
#include "workflow/upload_job.h"
#include "workflow/upload_results.h"

LwThreadPool qvLogUploadPool;

namespace {

void report(const QvCallResult& notice, const std::wstring& warning) {
    qvPostNetworkStatus(notice.connected());
    if (! notice.ok())
        qvPostPlainMessageBox(warning + notice.text());
}

void sendClosingNotices() {
    const QvServerLease server = qvServerConnectorPool.acquire();
    for (const QvUploadResult& tally : qvUploadResults.take()) {
        if (! tally.errorUrls.empty()) {
            report(qvCall(*server, whileFailed, &QvServer::notifyOcrError, tally.examInfo.examCode, tally.errorUrls),
                   L"通知运维处理异常卷出错，请重新上传或者联系管理员，");
        }
        report(qvSendFinishNotice(*server, whileFailed, tally.examInfo),
               L"通知服务端发生错误，请重新上传或者联系管理员，");
    }
}

// A failure is silent: the batch does not depend on its log.
void qvUploadLogThreadFunction(const AliyunOssOptions& options, const std::wstring& path, const std::string& prefix) {
    AliyunOss(options).putObjectFromFile(path, prefix + lwWstringToUtf8(lwFileName(path)));
}

void postLogUpload() {
    const QvConfig config = qvConfig.get();
    if (config.offlineDebug)
        return;
    qvLogUploadPool.post(
        lwMakeTask(qvUploadLogThreadFunction, config.oss, qvGetLogFile(), qvWorkTask.read(&QvWorkTask::ossPrefix)));
}

void qvUploadFinishThreadFunction() {
    sendClosingNotices();
    {
        const LwMutexLocker locker(qvWorkTask.lock);
        qvWorkTask.uploadTimer.stop();
    }
    // The log moves with the folder, so it is sent only once the folder has its name.
    qvRenameTaskFolder();
    postLogUpload();
    qvShowUploadFinished();
}

}  // namespace

void qvPostUploadFinishTask() {
    qvUploadPool.post(lwMakeTask(qvUploadFinishThreadFunction));
}

void qvShowUploadFinished() {
    qvPostFinishCounts(qvWorkTask.uploadOk, qvWorkTask.uploadFailed, qvWorkTask.ocrFailed);
    qvSetWorkStep(QV_WORK_STEP_UPLOAD_FINISHED);
}
