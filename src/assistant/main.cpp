// The entry of assistant, which tests the storage routes. It takes no arguments.

#include <QApplication>

#include "assistant/assistant_window.h"
#include "foundation/crash_report.h"
#include "widgets/callback_window.h"
#include "widgets/skin.h"

int main(int /*argc*/, char* argv[]) {
    const QvUnhandledExceptionFilterInit crashReport;
    int qtArgumentCount = 1;
    const QApplication application(qtArgumentCount, argv);
    qvApplySkin();
    const LwCallbackWindow callbackWindow;

    QvAssistantWindow window(qvAssistantLoadEndpoints(qvLoadBuildSettings()));
    window.show();
    return QApplication::exec();
}
