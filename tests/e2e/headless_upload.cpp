// headless_upload FOLDER...: the work flow in a process of its own, for tests to kill. It takes its settings as karvo
// does, adds the folders and uploads their sheets.
#include <csignal>

#include "platform/clock.h"
#include "platform/encoding.h"
#include "support/recorder_window.h"
#include "workflow/application.h"
#include "workflow/batch.h"
#include "workflow/check_papers.h"
#include "workflow/upload.h"

namespace {

bool upload(RecorderWindow& window, const std::vector<std::string>& folders) {
    qvPostApplicationInitialization();
    if (! window.runUntilStep(QV_WORK_STEP_ADD_PAPERS))
        return false;
    for (const std::string& folder : folders)
        qvAddPaperFolder(lwFromNativePath(folder));
    return window.request(qvStartCheck) && window.request([] { qvPostStartUpload(false); }) && window.boxes.empty() &&
           window.runUntilStep(QV_WORK_STEP_UPLOAD_FINISHED) && window.finish.uploadFailed == 0;
}

}  // namespace

int main(int argc, char* argv[]) {
    lwSetClockSetter({});
    std::signal(SIGPIPE, SIG_IGN);
    QvConfig config;
    config.load();
    config.timeout = config.connectTimeout = config.oss.speedTime = 60;  // a busy machine is no failing network
    RecorderWindow window;
    qvStartUp(config);
    qvMainFramePtr = &window;
    const bool uploaded = upload(window, {argv + 1, argv + argc});
    qvShutDown();
    return uploaded ? 0 : 1;
}
