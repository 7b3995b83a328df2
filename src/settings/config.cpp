#include "settings/config.h"

#include <algorithm>

#include "foundation/log.h"
#include "foundation/paths.h"
#include "foundation/text.h"
#include "settings/build_settings.h"
#include "settings/ini_values.h"
#include "settings/user_keys.h"

LwGuarded<QvConfig> qvConfig;

namespace {

// The user may choose among the installation's routes, but not send its key pair anywhere else.
void keepToKnownRoute(AliyunOssOptions& oss, const std::vector<QvStorageRoute>& routes) {
    if (std::ranges::count(routes, QvStorageRoute{oss.endPoint, oss.bucket}))
        return;
    qvLog(L"云存储配置错误");
    oss.endPoint = routes.front().endPoint;
    oss.bucket = routes.front().bucket;
}

bool writeUserKeys(QvConfig config, QvKeyWriter writer) {
    const std::wstring path = qvUserIniPath();
    lwCreateDirectories(path);
    LwIniFile file(path);
    for (const QvUserKey& key : qvUserKeys(config)) {
        if (key.writer == writer || key.writer == QvKeyWriter::BothPrograms)
            file.setValue(key.section, key.name, key.text());
    }
    return file.save();
}

}  // namespace

void QvConfig::load(const std::wstring& programFolder) {
    const QvBuildSettings site = qvLoadBuildSettings(programFolder);
    serviceUrl = site.serviceBaseUrl;
    offlineDebug = serviceUrl.empty();
    verboseLog = false;
    oss.accessKeyId = site.accessKeyId;
    oss.accessKeySecret = site.accessKeySecret;
    oss.region = site.storageRegion;
    platform = lwWstringToUtf8(qvReadIniString(LwIniFile(programFolder + L"system.ini"), L"配置", L"PLATFORM", L"ocr"));

    const LwIniFile file(qvUserIniPath());
    for (const QvUserKey& key : qvUserKeys(*this))
        key.read(file, key);
    oss.connectTimeout = connectTimeout;
    keepToKnownRoute(oss, site.storageRoutes);
    tempFolder = qvTempFolderOf(scanFolder);
    schoolNameShown.clear();
}

bool QvConfig::save() const {
    return writeUserKeys(*this, QvKeyWriter::BothPrograms);
}

bool QvConfig::saveWithOss() const {
    return writeUserKeys(*this, QvKeyWriter::Assistant);
}

std::wstring qvTempFolderOf(const std::wstring& scanFolder) {
    return lwWithTrailingBackslash(scanFolder) + L"阅卷临时/";
}

std::wstring qvUserIniPath() {
    return lwWithTrailingBackslash(qvGetLocalAppDataFolder()) + L"karvo-zfe/user.ini";
}
