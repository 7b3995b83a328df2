#include "ui/window_bars.h"

#include <QComboBox>
#include <QLineEdit>

#include "foundation/version.h"
#include "platform/launch.h"
#include "settings/config.h"
#include "ui/dialogs/message_box.h"
#include "ui/dialogs/video_frame.h"
#include "ui/working_folders.h"

QvWindowBars::QvWindowBars(QvPageHost& pageHost) : QvStepPage(pageHost) {
    place("StepImageBox", stepStrip_);
    showTitle(qvConfig.get().schoolName);
    setLabel("VersionLabel", std::wstring(L"版本号：V") + kQvVersion);
    wireMaintenancePanel();

    onClick("CloseButton",
            [this] { qvShowConfirmation(host.frame(), L"确定退出？", [this] { host.frame().close(); }); });
    onClick("OptionButton", [this] { qvEditOptions(host.frame()); });
    onClick({"ScanDemoButtom", "LoadDemoButton", "TradDemoButton", "UploadDemoButton"},
            [this] { qvShowVideo(host.frame(), {}); });
    onClick("AssistantButton", [this] {
        qvShowConfirmation(host.frame(), L"确定需要启动Tarnel检查网络问题吗？\r\n（将会退出Ondrel）",
                           [this] { startAssistant(); });
    });
}

void QvWindowBars::showNetworkStatus(bool ok) {
    setLabel("StatusLabel", ok ? L"正常" : L"异常");
    qvSetStyleState(*bind("StatusLabel"), "tone", ok ? "good" : "bad");
}

void QvWindowBars::showPhaseOf(QvPage page) {
    if (page <= QvPage::Scan)
        stepStrip_.setPhase(QvPhase::Scan);
    else if (page <= QvPage::Editor)
        stepStrip_.setPhase(QvPhase::Check);
    else
        stepStrip_.setPhase(page == QvPage::Upload ? QvPhase::Upload : QvPhase::Finish);
}

void QvWindowBars::startAssistant() {
    if (lwLaunch(qvGetModuleFolder() + L"assistant"))
        host.frame().close();
    else
        showWarning(L"无法启动Tarnel，您可能需要重新安装本程序");
}

// The panel stays hidden: the service has no call that would fill its list.
void QvWindowBars::wireMaintenancePanel() {
    showControls({"PrivateOptionButton", "PrivateOptionLayout"}, false);
    place("PrivateOptionList", ocrErrorGrid);
    connect(bind<QComboBox>("PrivateOptionTimeCombo"), &QComboBox::currentTextChanged,
            bind<QLineEdit>("PrivateOptionTimeEdit"), &QLineEdit::setText);
}
