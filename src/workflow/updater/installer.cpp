#include "workflow/updater/installer.h"

#include <filesystem>
#include <fstream>
#include <utility>

#include "foundation/log.h"
#include "foundation/paths.h"
#include "foundation/text.h"
#include "platform/digest.h"
#include "platform/launch.h"
#include "platform/signature.h"
#include "service/download.h"
#include "service/version_info.h"
#include "workflow/file_names.h"

namespace {

constexpr std::chrono::seconds kDownloadTimeLimit{600'000};

// The first line of what a release's signature covers; docs/updates.md tells the publisher the rest.
constexpr std::string_view kSignedHeading = "karvo-update";

bool download(const std::string& url, const std::wstring& path, const QvDownloadOptions& options) {
    const CURLcode result = qvDownload(url, path, options);
    if (result != CURLE_OK)
        qvLog(L"错误: 下载新版本安装包失败，curl error: " + qvCurlErrorText(result));
    return result == CURLE_OK;
}

// The publisher signs the version and the file name together with the bytes, so that neither an older installer nor
// another one of the release can be passed off under them. One field to a line, and no line break within a field.
std::optional<std::string> signedText(const std::wstring& version, const std::wstring& fileName,
                                      std::string_view installer) {
    const std::string fields[] = {lwWstringToUtf8(version), lwWstringToUtf8(fileName), lwHex(lwSha256(installer))};
    std::string text = std::string(kSignedHeading) + "\n";
    for (const std::string& field : fields) {
        if (field.find_first_of("\r\n") != std::string::npos)
            return std::nullopt;
        text += field + "\n";
    }
    return text;
}

bool isAuthentic(const std::string& url, const std::wstring& version, const std::wstring& path,
                 const std::string& publicKey) {
    const std::wstring signaturePath = path + L".sig";
    const bool fetched = download(url + ".sig", signaturePath, {.timeLimit = kDownloadTimeLimit});
    const std::optional<std::string> signature = fetched ? lwReadFile(signaturePath) : std::nullopt;
    lwDeleteFile(signaturePath);
    const std::optional<std::string> installer = lwReadFile(path);
    const std::optional<std::string> text =
        installer ? signedText(version, qvInstallerFileName(url), *installer) : std::nullopt;
    return text && signature && lwIsValidSignature(*text, *signature, publicKey);
}

bool isProgram(const std::filesystem::path& path) {
    constexpr std::string_view kElfMagic = "\177ELF";
    std::string start(kElfMagic.size(), '\0');
    std::ifstream(path, std::ios::binary).read(start.data(), std::ssize(start));
    return start == kElfMagic || start.starts_with("#!");
}

}  // namespace

std::wstring qvInstallerFileName(const std::string& url) {
    return qvPlainFileName(lwUtf8ToWstring(lwFileName(url.substr(0, url.find_first_of("?#")))));
}

bool qvDownloadInstaller(const std::string& url, const std::wstring& version, const std::wstring& path,
                         const std::string& publicKey, const std::function<void(int percent)>& onProgress) {
    qvLog(L"下载新版本，URL：" + lwUtf8ToWstring(url) + L"  保存到：" + path);
    if (publicKey.empty()) {
        qvLog(L"错误: 未设置 KARVO_UPDATE_KEY，无法校验新版本安装包");
        return false;
    }
    if (! qvIsNewerThanOwn(version)) {
        qvLog(L"错误: 新版本安装包的版本号" + version + L"不高于当前版本");
        return false;
    }
    int told = -1;
    const auto tellPercent = [&](curl_off_t received, curl_off_t total) {
        if (total <= 0)
            return;
        const auto percent = static_cast<int>(static_cast<double>(received) / static_cast<double>(total) * 100);
        if (std::exchange(told, percent) != percent)
            onProgress(percent);
    };
    if (! download(url, path, {.timeLimit = kDownloadTimeLimit, .onProgress = tellPercent}))
        return false;
    if (isAuthentic(url, version, path, publicKey))
        return true;
    qvLog(L"错误: 新版本安装包签名校验失败");
    lwDeleteFile(path);
    return false;
}

bool qvLaunchInstaller(const std::wstring& path) {
    const std::filesystem::path file = lwNativePath(path);
    if (! isProgram(file))
        return lwOpenInDesktop(path);
    std::error_code error;
    std::filesystem::permissions(file, std::filesystem::perms::owner_exec, std::filesystem::perm_options::add, error);
    return ! error && lwLaunch(path);
}
