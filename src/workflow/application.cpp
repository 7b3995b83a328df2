#include "workflow/application.h"

#include <opencv2/core/utility.hpp>

#include "foundation/check.h"
#include "foundation/log.h"
#include "foundation/paths.h"
#include "foundation/time.h"
#include "foundation/ui_thread.h"
#include "ocr/identity/handwritten_numeral_box.h"
#include "ocr/identity/paper_number_box.h"
#include "ocr/questions/comment_symbol.h"
#include "ocr/questions/score_box.h"
#include "platform/memory.h"
#include "settings/build_settings.h"
#include "workflow/apply_config.h"
#include "workflow/batch.h"
#include "workflow/batch_folders.h"
#include "workflow/exam_info_cache.h"
#include "workflow/ocr_job.h"
#include "workflow/posts.h"
#include "workflow/scanner/scanner.h"
#include "workflow/service_call.h"
#include "workflow/standard_paper.h"
#include "workflow/updater/update.h"
#include "workflow/upload.h"
#include "workflow/upload_finish.h"
#include "workflow/upload_job.h"
#include "workflow/upload_results.h"
#include "workflow/upload_run.h"

LwThreadPool qvWorkFlowPool;

namespace {

constexpr int64_t kMaxClockErrorMs = 60'000;

struct TrainedModel {
    bool (*load)();
    const wchar_t* failure;
};

constexpr TrainedModel kTrainedModels[] = {
    {qvScoreBoxInit, L"评分框识别初始化出错"},
    {qvPaperNumberBoxInit, L"试卷编号识别初始化出错"},
    {qvCommentSymbolInit, L"钩叉符号识别初始化出错"},
    {qvHandwrittenNumeralBoxInit, L"手写数字识别初始化出错"},
};

// The bucket refuses requests signed with the wrong time.
void correctClock(QvServer& server) {
    int64_t serviceTime = 0;
    if (! qvCallOnce(server, &QvServer::getServerTime, serviceTime).ok())
        return;
    const int64_t now = qvNowMs();
    if (serviceTime > now - kMaxClockErrorMs && serviceTime < now + kMaxClockErrorMs)
        return;
    qvPostPlainMessageBox(qvSetLocalTime(serviceTime)
                              ? L"您的系统时间有误，已自动校正！"
                              : L"您的系统时间有误，请校正系统时间为北京时间，否则可能影响本程序正常使用！");
}

void qvApplicationInitializationThreadFun() {
    for (const TrainedModel& model : kTrainedModels) {
        if (! model.load())
            QV_FAIL(model.failure);
    }
    correctClock(*qvServerConnectorPool.acquire());
    QvVersionInfo offer;
    const bool checked = qvCallOnce(*qvServerConnectorPool.acquire(), &QvServer::checkUpdate, offer).ok();
    if (checked && offer.updateMode != QV_UPDATE_MODE_NONE)
        qvShowUpdatePrompt(offer);
    else
        qvPostStartupFinish();
}

void finishStartup() {
    std::wstring schoolName;
    std::string schoolCode = qvExamInfo.get().schoolCode;
    const QvCallResult result =
        qvCallOnce(*qvServerConnectorPool.acquire(), &QvServer::getSchoolInfo, schoolName, schoolCode);
    qvPostNetworkStatus(result.connected());
    QvConfig config = qvConfig.get();
    qvPostSoftName(config.schoolNameShown);
    if (! result.ok()) {
        qvPostMessageBox(L"获取学校信息失败，请检查网络连接，或联系管理员。" + result.text(),
                         lwMakeObject<QvCloseWindowCallback>(true));
        return;
    }
    qvExamInfo.with([&](QvExamInfo& exam) { exam.schoolCode = schoolCode; });
    config.schoolName = schoolName;
    qvApplyConfig(config);
    qvConfig.get().save();
    qvSetWorkStep(QV_WORK_STEP_ADD_PAPERS);
}

// Each pool feeds the next, so they are stopped in this order. Running tasks finish; queued ones are dropped.
void stopWorkers() {
    qvWorkFlowPool.clear();
    qvScanner.stop();
    qvOcrPool.clear();
    qvUploadPool.clear();
    qvLogUploadPool.waitUntilIdle();
    qvLogUploadPool.clear();
}

void resetState() {
    qvUploadRun.close();
    qvServerConnectorPool.resize(0, qvConfig.get());
    qvExamInfoCache.clear();
    qvUploadResults.clear();
    qvClearStandardPaper();
    qvExamInfo.set({});
    qvExamMatchMode = QV_EXAM_MATCH_SELECTED;
    qvSetWorkStep(QV_WORK_STEP_LOADING);
}

}  // namespace

void qvStartUp(const QvConfig& config) {
    // The pools recognise one sheet on each core already; OpenCV's own threads would only compete with them.
    cv::setNumThreads(0);
    lwKeepFreedMemory();
    qvApplyConfig(config);
    qvWarnOfExposedSecret();
    qvWorkFlowPool.setThreadCount(1);
    qvScanner.start();
}

void qvPostApplicationInitialization() {
    qvSetWorkStep(QV_WORK_STEP_LOADING);
    qvWorkFlowPool.post(lwMakeTask(qvApplicationInitializationThreadFun));
}

void qvPostStartupFinish() {
    qvSetWorkStep(QV_WORK_STEP_LOADING);
    qvWorkFlowPool.post(lwMakeTask(finishStartup));
}

void qvShutDown() {
    qvLog(L"主线程即将退出");
    if (qvIsUploading())
        qvStopUpload();
    stopWorkers();
    qvMainFramePtr = nullptr;
    lwDropUiTasks();
    qvClearTask();
    resetState();
    qvLog(L"主线程退出");
    qvSetLogFile({});
    if (! qvTakePendingInstaller())
        lwDeleteDirectory(qvConfig.get().tempFolder);
    qvDeleteTemporaryTaskFolder();
}
