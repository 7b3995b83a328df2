#include "workflow/apply_config.h"

#include <mutex>

#include "foundation/log.h"
#include "foundation/paths.h"
#include "ocr/pages/pages_matcher.h"
#include "platform/adapters.h"
#include "service/server_connector_pool.h"
#include "workflow/batch_log.h"
#include "workflow/ocr_job.h"
#include "workflow/posts.h"
#include "workflow/upload_finish.h"
#include "workflow/upload_job.h"

namespace {

constexpr int kMaxThreads = 64;
constexpr int kMaxNumberLength = 64;
constexpr int kMaxChoiceItems = 26;
// A scan is resampled to 100 dpi, so one that claims far fewer would fill the memory.
constexpr int kMinDpi = 50;
constexpr int kMaxDpi = 2400;
constexpr int kMaxMatcherSpeed = 4;

struct Range {
    int QvDiscernParams::*value;
    int min;
    int max;
};

constexpr Range kUsableRanges[] = {
    {&QvDiscernParams::inputDpi, kMinDpi, kMaxDpi},
    {&QvDiscernParams::examIdLen, 1, kMaxNumberLength},
    {&QvDiscernParams::studentNumberLen, 1, kMaxNumberLength},
    {&QvDiscernParams::minChoiceItemNum, 1, kMaxChoiceItems},
    {&QvDiscernParams::maxChoiceItemNum, 1, kMaxChoiceItems},
    {&QvDiscernParams::thirdpartySpeed, 0, kMaxMatcherSpeed},
};

// The window and the start-up task both apply settings.
std::mutex applyLock;

void keepInRange(int& value, int min, int max, int fallback) {
    if (value < min || value > max)
        value = fallback;
}

void correct(QvDiscernParams& params) {
    const QvDiscernParams defaults;
    for (const Range& range : kUsableRanges)
        keepInRange(params.*range.value, range.min, range.max, defaults.*range.value);
    if (params.minChoiceItemNum > params.maxChoiceItemNum) {
        params.minChoiceItemNum = defaults.minChoiceItemNum;
        params.maxChoiceItemNum = defaults.maxChoiceItemNum;
    }
}

void correct(QvConfig& config) {
    const QvConfig defaults;
    keepInRange(config.ocrThreads, 1, kMaxThreads, defaults.ocrThreads);
    keepInRange(config.uploadThreads, 1, kMaxThreads, defaults.uploadThreads);
    correct(config.discern);
    if (config.mac.empty())
        config.mac = qvGetMacAddress();
    config.paperFolder = lwWithTrailingBackslash(config.paperFolder);
    config.scanFolder = lwWithTrailingBackslash(config.scanFolder);
    config.tempFolder = qvTempFolderOf(config.scanFolder);
    config.scanner.scanFolder = config.scanFolder;
}

bool refuse(const std::wstring& message) {
    qvPostPlainMessageBox(message);
    return false;
}

}  // namespace

bool qvApplyConfig(QvConfig config) {
    const std::scoped_lock locker(applyLock);
    correct(config);
    if (qvIsUploading())
        return refuse(L"当前正在上传，不能够更改设置，请等待上传完成或取消上传");
    // One connection for each upload worker, and one for the work flow and the examination cache.
    if (! qvServerConnectorPool.resize(static_cast<unsigned>(config.uploadThreads) + 1, config))
        return refuse(L"当前正在执行操作，不能够更改设置，请等待操作完成");

    for (const std::wstring& folder : {config.scanFolder, config.paperFolder, config.tempFolder})
        lwCreateDirectories(folder);
    if (qvGetLogFile().empty())
        qvLogToTempFolder(config);
    qvPostWindowTitle(config.schoolName + (config.offlineDebug ? L"(离线调试)" : L""));
    qvOcrPool.setThreadCount(static_cast<unsigned>(config.ocrThreads));
    qvUploadPool.setThreadCount(static_cast<unsigned>(config.uploadThreads));
    qvLogUploadPool.setThreadCount(1);
    qvMatcherSpeed = config.discern.thirdpartySpeed;
    qvConfig.set(std::move(config));
    return true;
}
