// timed_upload FOLDER RESULT_FILE: karvo, window and all, with an operator who uploads the folder and holds a
// stopwatch.

#include <QApplication>
#include <QTimer>
#include <fstream>
#include <optional>

#include "bench/upload_figures.h"
#include "foundation/text.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "ui/main_frame.h"
#include "widgets/callback_window.h"
#include "widgets/skin.h"
#include "workflow/application.h"
#include "workflow/batch.h"
#include "workflow/check_papers.h"
#include "workflow/upload.h"
#include "workflow/work_task.h"

namespace {

constexpr int kGlanceMs = 10;

double memoryMb(const std::string& field) {
    constexpr double kMbPerKib = 1024 / 1e6;
    std::ifstream status("/proc/self/status");
    for (std::string word; status >> word && word != field;) {
    }
    double kib = 0;
    status >> kib;
    return kib * kMbPerKib;
}

class Operator {
public:
    explicit Operator(std::wstring folder) : folder_(std::move(folder)) {}

    void glanceAt(QvPage page) {
        noteQuarters(page);
        if (page != std::exchange(page_, page))
            actOn(page);
    }

    UploadFigures figures;

private:
    void actOn(QvPage page) {
        if (page == QvPage::Scan) {
            qvAddPaperFolder(folder_);
            qvStartCheck();
        } else if (page == QvPage::ExamCheck || page == QvPage::Editor) {
            stopwatch_.start();
            qvPostStartUpload(false);
        } else if (page != QvPage::Upload) {
            figures.seconds = stopwatch_.elapsed();
            figures.peakMb = memoryMb("VmHWM:");
            QApplication::exit();
        }
    }

    // The page that ends the upload is built as soon as the last sheet is sent, sometimes before this glance: the
    // memory of the last quarter is then what the upload page last held, so that the end's page is not counted as
    // the upload's growth. The peak counts everything.
    void noteQuarters(QvPage page) {
        const auto parts = std::ssize(figures.quarters);
        const bool uploading = page == QvPage::Upload;
        const double resident = uploading || ! lastUploadMb_ ? memoryMb("VmRSS:") : *lastUploadMb_;
        if (uploading)
            lastUploadMb_ = resident;
        while (quarter_ < parts && qvWorkTask.total > 0 &&
               qvWorkTask.uploadOk * parts >= qvWorkTask.total * (quarter_ + 1))
            figures.quarters[quarter_++] = {stopwatch_.elapsed(), resident};
    }

    std::wstring folder_;
    QvPage page_ = QvPage::Loading;
    LwTimer stopwatch_;
    int quarter_ = 0;
    std::optional<double> lastUploadMb_;
};

}  // namespace

int main(int argc, char* argv[]) {
    if (argc != 3)
        return 2;
    lwSetClockSetter({});
    const QApplication application(argc, argv);
    qvApplySkin();
    const LwCallbackWindow callbackWindow;
    QvConfig config;
    config.load();
    qvStartUp(config);

    QvMainFrame window;
    Operator user(lwFromNativePath(argv[1]));
    QTimer glances;
    glances.callOnTimeout([&] { user.glanceAt(window.currentPage()); });
    glances.start(kGlanceMs);
    if (window.start())
        QApplication::exec();
    qvShutDown();
    const std::string_view record(reinterpret_cast<const char*>(&user.figures), sizeof user.figures);
    return lwWriteFile(lwFromNativePath(argv[2]), record) ? 0 : 1;
}
