#include "workflow/ocr_error_sets.h"

#include <set>

#include "foundation/format.h"
#include "foundation/log.h"
#include "foundation/paths.h"
#include "foundation/text.h"
#include "workflow/application.h"
#include "workflow/apply_config.h"
#include "workflow/batch.h"
#include "workflow/file_names.h"
#include "workflow/posts.h"
#include "workflow/service_call.h"
#include "workflow/work_task.h"

namespace {

// Empty, once the operator has been told, when there is nothing to fetch.
std::vector<AliyunOssObject> listSet(const AliyunOss& oss, const std::string& encodedKey, const std::string& url) {
    std::vector<AliyunOssObject> objects;
    AliyunOssStatus status;
    if (! oss.listAllObjects(objects, lwWithTrailingSlash(lwPercentDecode(encodedKey)), {}, &status)) {
        qvPostPlainMessageBox(L"列举oss对象出错, " + lwUtf8ToWstring(status.errorCode + ", " + status.errorMessage));
        return {};
    }
    std::erase_if(objects, [](const AliyunOssObject& object) { return object.key.ends_with('/'); });  // folders
    if (objects.empty())
        qvPostPlainMessageBox(L"列举oss对象为空，URL: " + lwUtf8ToWstring(url));
    return objects;
}

// Objects of one name in the set each keep their own file, but a file left by an earlier download of the set is
// overwritten, so that downloading a set again gives the same files.
std::wstring localPath(const std::wstring& folder, const std::string& key, std::set<std::wstring>& taken) {
    const std::wstring name = qvPlainFileName(lwUtf8ToWstring(lwFileName(key)));
    std::wstring path =
        qvUnusedPath(folder, name, [&](const std::wstring& candidate) { return taken.contains(candidate); });
    taken.insert(path);
    return path;
}

void fetch(const AliyunOss& oss, const std::string& key, const std::wstring& path, std::vector<std::wstring>& files) {
    const bool fetched = retry(kCallAttempts, whileFalse, [&] { return oss.getObjectToFile(key, path); });
    qvLog(L"下载图片: " + lwUtf8ToWstring(key) + L" 保存到: " + path + (fetched ? L" 成功" : L" 失败"));
    if (fetched)
        files.push_back(path);
}

void reportDownload(const QvOcrErrorRecord& record) {
    const QvCallResult notice =
        qvCall(*qvServerConnectorPool.acquire(), whileTransient, &QvServer::updateOcrErrorRecord, record.id);
    if (! notice.ok())
        qvPostPlainMessageBox(L"通知服务端已下载出错，" + notice.text());
}

void warnOfMissingFiles(const QvOcrErrorRecord& record) {
    if (const auto failed = record.count - std::ssize(record.files); failed > 0)
        qvPostPlainMessageBox(qvFormatWstring(L"有%d个文件下载出错，强烈建议重试再处理！！！", failed));
}

QvOcrErrorStatus download(QvOcrErrorRecord& record, const QvOcrErrorListener& onChange) {
    QvConfig config = qvConfig.get();
    std::string key;
    if (! AliyunOss::parseObjectUrl(record.ossUrl, &config.oss.endPoint, &config.oss.bucket, &key)) {
        qvPostPlainMessageBox(lwUtf8ToWstring(record.ossUrl) + L" 无法解析为云存储路径");
        return QvOcrErrorStatus::Processed;
    }
    const AliyunOss oss(config.oss);
    const std::vector<AliyunOssObject> objects = listSet(oss, key, record.ossUrl);
    if (objects.empty())
        return QvOcrErrorStatus::NotDownloaded;

    const std::wstring folder =
        config.scanFolder + qvPlainFileName(lwUtf8ToWstring(record.stationMac) + L"_" + record.paperNumber) + L"/";
    lwCreateDirectories(folder);
    record.count = static_cast<int>(objects.size());
    std::set<std::wstring> taken;
    for (const AliyunOssObject& object : objects) {
        fetch(oss, object.key, localPath(folder, object.key, taken), record.files);
        onChange(record);
    }
    reportDownload(record);
    return QvOcrErrorStatus::Waiting;
}

void qvDownloadOcrErrorPaper(QvOcrErrorRecord& record, const QvOcrErrorListener& onChange) {
    record.status = QvOcrErrorStatus::Downloading;
    record.files.clear();
    onChange(record);
    record.status = download(record, onChange);
    onChange(record);
    // Told once the row shows the set as waiting: it can be processed with the files that did arrive.
    if (record.status == QvOcrErrorStatus::Waiting)
        warnOfMissingFiles(record);
}

}  // namespace

void qvQueueOcrErrorPaperDownload(const QvOcrErrorRecord& record, const QvOcrErrorListener& onChange) {
    qvWorkFlowPool.post(lwMakeTask(qvDownloadOcrErrorPaper, record, onChange));
}

bool qvTakeOverOcrErrorPapers(const QvOcrErrorRecord& record) {
    if (record.files.empty())
        return false;
    if (qvWorkStep == QV_WORK_STEP_UPLOAD_FINISHED)
        qvNewTask();
    if (qvWorkStep != QV_WORK_STEP_ADD_PAPERS || qvWorkTask.itemCount() > 0) {
        qvPostPlainMessageBox(L"当前正在处理，请先处理完成才能处理另一个！");
        return false;
    }
    QvConfig config = qvConfig.get();
    config.mac = record.stationMac;
    if (! qvApplyConfig(config))
        return false;
    qvSetWorkStep(QV_WORK_STEP_LOADING);
    qvAddPapers(record.files, lwDirName(record.files.front()), false);
    qvPostStartupFinish();
    return true;
}
