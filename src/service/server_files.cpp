// Images go into the bucket and come back by their URLs; the marking service never sees their bytes.
#include <fstream>

#include "foundation/aliyun_oss.h"
#include "foundation/log.h"
#include "foundation/text.h"
#include "foundation/timer.h"
#include "service/download.h"
#include "service/server.h"

namespace {

constexpr std::chrono::seconds kDownloadTimeLimit{10'000};

}  // namespace

QV_TASK_STATE QvServer::uploadFile(const std::wstring& path, const std::wstring& key, std::string& url,
                                   std::wstring& message) {
    if (! std::ifstream(lwNativePath(path))) {
        qvLog(L"错误: " + path + L" 无法读取");
        return QV_TASK_STATE_FILE_UNREADABLE;
    }
    const AliyunOss oss(config.oss);
    const std::string objectKey = lwWstringToUtf8(key);
    const LwTimer timer = LwTimer::started();
    AliyunOssStatus status;
    if (! config.offlineDebug && ! oss.putObjectFromFile(path, objectKey, &status)) {
        url.clear();
        message = lwUtf8ToWstring(status.errorCode + ", " + status.errorMessage);
        qvLogf(L"上传文件错误: %s, 耗时: %d, 本地文件: %s, 上传文件: %s", message, timer.elapsedMs(), path, key);
        return QV_TASK_STATE_STORAGE_ERROR;
    }
    message.clear();
    url = oss.objectUrl(objectKey);
    if (! config.offlineDebug)
        qvLogf(L"上传文件耗时: %d, URL: %s", timer.elapsedMs(), lwUtf8ToWstring(url));
    return QV_TASK_STATE_SUCCESS;
}

QV_TASK_STATE QvServer::downloadFile(const std::string& url, const std::wstring& path, int& code,
                                     std::wstring& message) {
    qvLog(L"下载文件，URL：" + lwUtf8ToWstring(url) + L"  保存到：" + path);
    const CURLcode result = qvDownload(url, path, {.timeLimit = kDownloadTimeLimit});
    if (result == CURLE_OK)
        return QV_TASK_STATE_SUCCESS;
    code = result;
    message = qvCurlErrorText(result);
    qvLog(L"错误: 下载文件出错，curl error: " + message);
    return QV_TASK_STATE_NETWORK_ERROR;
}
