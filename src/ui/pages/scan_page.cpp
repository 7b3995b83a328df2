#include "ui/pages/scan_page.h"

#include <QFileDialog>
#include <QLineEdit>
#include <QStackedWidget>

#include "foundation/paths.h"
#include "settings/config.h"
#include "ui/dialogs/message_box.h"
#include "workflow/batch.h"
#include "workflow/check_papers.h"
#include "workflow/scanner/scanner.h"

namespace {

// Qt matches the patterns in the last brackets, and hides them.
constexpr char kImageFilters[] =
    "图片文件（*.jpg;*.png;*.bmp;*.tif） (*.jpg *.jpeg *.png *.bmp *.tif);;"
    "所有文件（*.*） (*)";

}  // namespace

QvScanPage::QvScanPage(QvPageHost& pageHost) : QvStepPage(pageHost) {
    // When scanning goes on during the upload, one sheet is enough to settle the examination first.
    onClick("StartScanButton", [] { qvScanner.requestScan(qvConfig.get().scanWhileUpload ? 1 : kQvScanAll); });
    onClick("LoadFileButton", [this] { chooseImageFolder(); });
    onClick({"ScanClearButton", "LoadClearButton"},
            [this] { qvShowConfirmation(host.frame(), L"此操作将会清空当前所有试卷图片，是否继续？", qvClearTask); });
    onClick("ScanOrLoadNextButton", [this] {
        showWaitBox();
        qvStartCheck();
    });
    showLoadPath(qvConfig.get().scanFolder);
    refresh();
}

void QvScanPage::showScanCount(unsigned count) {
    count_ = count;
    refresh();
}

void QvScanPage::showScanningState(bool scanning) {
    scanning_ = scanning;
    refresh();
}

void QvScanPage::showLoadPath(const std::wstring& folder) {
    bind<QLineEdit>("LoadPathEdit")->setText(qvToQt(folder));
}

// The first sheet of a scan must not open the way on: the rest would join a batch that is already being checked.
void QvScanPage::refresh() {
    for (const char* label : {"ScanCountLabel", "LoadCountLabel"})
        setLabel(label, std::to_wstring(count_));
    showControls({"ScanClearButton", "LoadClearButton"}, count_ != 0);
    bind("ScanOrLoadNextButton")->setEnabled(count_ != 0 && ! scanning_);
    bind<QStackedWidget>("ScannerStatusTabLayout")->setCurrentIndex(scanning_ ? 1 : 0);
}

void QvScanPage::chooseImageFolder() {
    QFileDialog dialog(&host.frame(), "打开图片", bind<QLineEdit>("LoadPathEdit")->text());
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setViewMode(QFileDialog::List);
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    dialog.setNameFilter(kImageFilters);
    if (dialog.exec() == QDialog::Accepted)
        qvAddPaperFolder(lwDirName(dialog.selectedFiles().constFirst().toStdWString()));
}
