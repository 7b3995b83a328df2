#include "workflow/updater/update.h"

#include "foundation/check.h"
#include "foundation/format.h"
#include "foundation/paths.h"
#include "foundation/ui_thread.h"
#include "settings/build_settings.h"
#include "workflow/application.h"
#include "workflow/posts.h"
#include "workflow/updater/installer.h"

namespace {

std::atomic<bool> installerPending = false;

QvMainWindow& mainWindow() {
    QV_ASSERT(qvMainFramePtr);
    return *qvMainFramePtr;
}

void warnAndClose(const std::wstring& message) {
    mainWindow().showMessageBox({.message = message, .callback = lwMakeObject<QvCloseWindowCallback>(true)});
}

void startInstaller(const std::wstring& path) {
    installerPending = true;
    if (qvLaunchInstaller(path))
        mainWindow().closeWindow();
    else
        warnAndClose(L"无法启动安装程序，请手动运行 " + path);
}

// On the user-interface thread.
void qvUpdateDownloadFinished(bool downloaded, const std::wstring& path, bool forced) {
    constexpr wchar_t kFailure[] = L"下载更新失败，请检查网络连接，或联系管理员";
    mainWindow().closeWaitBox();
    if (downloaded) {
        startInstaller(path);
    } else if (forced) {
        warnAndClose(kFailure);
    } else {
        qvPostStartupFinish();
        mainWindow().showMessageBox({.message = kFailure});
    }
}

void qvUpdateDownloadProgress(int percent) {
    qvPostMessageBoxText(qvFormatWstring(L"正在下载 %d%%", percent));
}

// The version is the one offered, which the installer's signature has to name.
void qvDownloadUpdateThreadFunction(bool forced, const std::string& url, const std::wstring& version) {
    QV_ASSERT(qvMainFramePtr);
    const std::wstring path = lwWithTrailingBackslash(qvConfig.get().tempFolder) + qvInstallerFileName(url);
    const bool downloaded =
        qvDownloadInstaller(url, version, path, qvLoadBuildSettings().updateKey, qvUpdateDownloadProgress);
    lwPostToUiThread(lwMakeTask(qvUpdateDownloadFinished, downloaded, path, forced));
}

class QvUpdateMsgBoxCallback final : public QvMessageBoxCallBack {
public:
    QvUpdateMsgBoxCallback(bool isForced, std::string installerUrl, std::wstring offeredVersion)
        : forced(isForced), url(std::move(installerUrl)), version(std::move(offeredVersion)) {}

    void onResult(QVMB_RESULT result) override {
        if (result != QVMB_RESULT_OK && ! forced) {
            qvPostStartupFinish();
            return;
        }
        mainWindow().showMessageBox({.message = L"正在下载...", .buttons = QVMB_BUTTONS_NONE, .icon = QVMB_ICON_WAIT});
        qvWorkFlowPool.post(lwMakeTask(qvDownloadUpdateThreadFunction, forced, url, version));
    }

private:
    bool forced;
    std::string url;
    std::wstring version;
};

}  // namespace

void qvShowUpdatePrompt(const QvVersionInfo& offer) {
    const bool forced = offer.updateMode == QV_UPDATE_MODE_FORCED;
    qvPostMessageBox(offer.content, lwMakeObject<QvUpdateMsgBoxCallback>(forced, offer.url, offer.version),
                     forced ? QVMB_BUTTONS_OK : QVMB_BUTTONS_OK_CANCEL, QVMB_ICON_NONE,
                     L"发现新版本" + offer.version + (forced ? L"" : L"，是否下载更新？"));
}

bool qvTakePendingInstaller() {
    return installerPending.exchange(false);
}
