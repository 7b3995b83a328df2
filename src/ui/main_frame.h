// The main window. It owns the step pages, switches between them and hands each what the work flow posts.
#pragma once

#include <QStackedWidget>

#include "ui/dialogs/select_source_dialog.h"
#include "ui/editor/editor_page.h"
#include "ui/editor/position_page.h"
#include "ui/pages/exam_check_page.h"
#include "ui/pages/exam_list_page.h"
#include "ui/pages/finish_pages.h"
#include "ui/pages/paper_pages.h"
#include "ui/pages/scan_page.h"
#include "ui/pages/upload_page.h"
#include "ui/window_bars.h"
#include "widgets/skinned_window.h"
#include "workflow/main_window.h"

// QDialog::finished tells that it has closed.
class QvMainFrame : public QvSkinnedWindow, public QvMainWindow, public QvPageHost {
public:
    QvMainFrame();

    // Becomes qvMainFramePtr, shows itself and sets the start-up going. Call after qvStartUp.
    // False when the working folders are unusable and the operator has given up on them.
    bool start();
    void bringToFront();

    QvPage currentPage() const { return static_cast<QvPage>(uiStepTabLayout->currentIndex()); }

    QWidget& frame() override { return *this; }
    void selectPage(QvPage page) override;
    void backToExamList() override;
    bool isFullScreen() const override;
    void setFullScreen(bool full) override;

    void setWorkStep(QV_WORK_STEP step) override;
    void setWindowTitle(const std::wstring& title) override { bars.showTitle(title); }
    void setSoftName(const std::wstring& name) override { bars.showSoftName(name); }
    void showNetworkStatus(bool ok) override { bars.showNetworkStatus(ok); }
    void closeWindow() override { close(); }

    void showScanCount(unsigned count) override;
    void showScanningState(bool scanning) override { scanPage.showScanningState(scanning); }
    void showLoadPath(const std::wstring& folder) override { scanPage.showLoadPath(folder); }
    void chooseScanner(const std::vector<std::wstring>& names, std::size_t preselected,
                       const ScannerAnswer& answer) override {
        answer(qvShowSelectSourceDialog(*this, names, preselected));
    }

    void showExamInfo() override;
    void showExamList(const std::vector<QvExamInfo>& exams) override { examListPage.showExamList(exams); }
    void showExamListPage(int pageCount, int page) override { examListPage.showExamListPage(pageCount, page); }
    void showGradeList(const std::vector<QvGradeInfo>& grades) override { examListPage.showGradeList(grades); }
    void showSubjectList(const std::vector<QvSubjectInfo>& subjects) override {
        examListPage.showSubjectList(subjects);
    }

    void resetPagePosition() override { positionPage.resetPagePosition(); }
    void showManualPagePosition(const cv::Mat& image, int dpi, const cv::RotatedRect& suggestion) override {
        positionPage.showManualPagePosition(image, dpi, suggestion);
    }
    void showPaperCheck() override { editorPage.showPaperCheck(); }

    void showUploadProgress(int total, int ocrOk, int ocrFailed, int uploadOk, int uploadFailed) override {
        uploadPage.showUploadProgress(total, ocrOk + ocrFailed, uploadOk + uploadFailed);
    }
    void showUploadSpeed(double elapsedSeconds, double ocrRate, double uploadRate) override {
        uploadPage.showUploadSpeed({elapsedSeconds, ocrRate, uploadRate});
    }
    void updateTaskRow(unsigned index) override { uploadPage.workTaskGrid.updateRow(index); }
    void showFinishCounts(int uploadOk, int uploadFailed, int ocrFailed) override {
        finishPages.showFinishCounts(uploadOk, uploadFailed, ocrFailed);
    }

    void showMessageBox(const QvMessageBoxRequest& request) override;
    void setWaitBoxText(const std::wstring& text) override;
    void closeWaitBox() override;

    QvWindowBars bars{*this};
    QvScanPage scanPage{*this};
    QvExamCheckPage examCheckPage{*this};
    QvExamListPage examListPage{*this};
    QvPositionPage positionPage{*this};
    QvEditorPage editorPage{*this};
    QvPaperPages paperPages{*this, editorPage};
    QvUploadPage uploadPage{*this};
    QvFinishPages finishPages{*this};

protected:
    // Escape does not close this dialog.
    void keyPressEvent(QKeyEvent* /*event*/) override {}
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QStackedWidget* const uiStepTabLayout = bind<QStackedWidget>("StepTabLayout");
};
