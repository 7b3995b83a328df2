// The entry of karvo, the scanning and recognition client. It takes no arguments.

#include <QApplication>
#include <QStandardPaths>

#include "foundation/crash_report.h"
#include "karvo/single_instance.h"
#include "ui/dialogs/video_frame.h"
#include "ui/main_frame.h"
#include "widgets/callback_window.h"
#include "widgets/skin.h"
#include "workflow/application.h"

int main(int /*argc*/, char* argv[]) {
    const QvUnhandledExceptionFilterInit crashReport;

    qvChooseMediaBackEnd();
    int qtArgumentCount = 1;
    const QApplication application(qtArgumentCount, argv);
    QvSingleInstance instance(QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation));
    if (! instance.claim())
        return 0;

    qvApplySkin();
    const LwCallbackWindow callbackWindow;
    QvConfig config;
    config.load();
    qvStartUp(config);

    QvMainFrame window;
    instance.onSecondStart([&window] { window.bringToFront(); });
    QObject::connect(&window, &QDialog::finished, [] { QApplication::exit(); });
    if (window.start())
        QApplication::exec();

    instance.stopAnswering();
    qvShutDown();
    return 0;
}
