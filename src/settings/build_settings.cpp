#include "settings/build_settings.h"

#include "foundation/log.h"
#include "foundation/text.h"
#include "platform/files.h"
#include "settings/ini_values.h"

namespace {

constexpr wchar_t kFileName[] = L"site.ini";
constexpr char kSecretKey[] = "ACCESS_KEY_SECRET";

std::string storedValue(const LwIniFile& file, const std::string& key) {
    return lwWstringToUtf8(qvReadIniString(file, L"site", lwUtf8ToWstring(key)));
}

}  // namespace

QvBuildSettings qvLoadBuildSettings(const std::wstring& programFolder) {
    const LwIniFile file(programFolder + kFileName);
    const auto value = [&](const std::string& key) {
        return lwEnvironmentValue("KARVO_" + key).value_or(storedValue(file, key));
    };
    const std::string host = value("STORAGE_HOST");
    const std::string bucket = value("STORAGE_BUCKET");
    return {.serviceBaseUrl = value("SERVICE_URL"),
            .accessKeyId = value("ACCESS_KEY_ID"),
            .accessKeySecret = value(kSecretKey),
            .storageRoutes = {{"http://" + host, bucket}, {"https://" + host, bucket}},
            .storageRegion = value("STORAGE_REGION"),
            .updateKey = value("UPDATE_KEY")};
}

void qvWarnOfExposedSecret(const std::wstring& programFolder) {
    const std::wstring path = programFolder + kFileName;
    if (lwIsReadableByEveryone(path) && ! storedValue(LwIniFile(path), kSecretKey).empty())
        qvLog(L"警告：所有用户都能读取此文件中的云存储密钥，请收紧其权限: " + path);
}
