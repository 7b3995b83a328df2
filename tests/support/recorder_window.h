// Takes the place of the main window and keeps what it is shown. The thread that makes it is the user-interface
// thread, and runs the posted tasks whenever it waits.
#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>

#include "workflow/main_window.h"

class RecorderWindow : public QvMainWindow {
public:
    struct Progress {
        int total = 0;
        int ocrOk = 0;
        int ocrFailed = 0;
        int uploadOk = 0;
        int uploadFailed = 0;
    };

    struct FinishCounts {
        int uploadOk = -1;
        int uploadFailed = -1;
        int ocrFailed = -1;

        bool operator==(const FinishCounts&) const = default;
    };

    struct PageOffer {
        cv::Mat image;
        int dpi = 0;
        cv::RotatedRect frame;
    };

    RecorderWindow();
    ~RecorderWindow() override;

    // Runs posted tasks until the condition holds. The limit only ends a test that has already failed.
    [[nodiscard]] bool runUntil(const std::function<bool()>& condition,
                                std::chrono::seconds limit = std::chrono::seconds(240));
    [[nodiscard]] bool runUntilStep(QV_WORK_STEP wanted);

    // Makes a request as the window does, behind the wait box, and runs it to its end. False when that leaves the box
    // open.
    [[nodiscard]] bool request(const std::function<void()>& post);

    // Closes the oldest open box.
    void answer(QVMB_RESULT result);
    // Closes every open box with OK and returns their messages.
    std::vector<std::wstring> takeMessages();

    QV_WORK_STEP step = QV_WORK_STEP_LOADING;
    std::vector<QV_WORK_STEP> steps;
    std::wstring title;
    std::wstring loadPath;
    bool networkOk = false;
    bool closed = false;
    int scansFinished = 0;
    unsigned scanCount = 0;
    std::vector<std::wstring> scannerNames;
    std::optional<std::size_t> scannerChoice = 0;
    std::vector<QvExamInfo> exams;
    int examPageCount = 0;
    std::vector<QvGradeInfo> grades;
    std::vector<QvSubjectInfo> subjects;
    PageOffer offer;
    int paperChecks = 0;
    Progress progress;
    FinishCounts finish;
    bool waiting = false;  // the wait box is open
    std::vector<std::wstring> waitTexts;
    std::deque<QvMessageBoxRequest> boxes;  // open or queued, the wait box aside

private:
    void setWorkStep(QV_WORK_STEP value) override { steps.push_back(step = value); }
    void setWindowTitle(const std::wstring& value) override { title = value; }
    void setSoftName(const std::wstring&) override {}
    void showNetworkStatus(bool ok) override { networkOk = ok; }
    void closeWindow() override { closed = true; }
    void showScanCount(unsigned count) override { scanCount = count; }
    void showScanningState(bool value) override { scansFinished += ! value; }
    void showLoadPath(const std::wstring& folder) override { loadPath = folder; }
    void chooseScanner(const std::vector<std::wstring>& names, std::size_t, const ScannerAnswer& reply) override {
        scannerNames = names;
        reply(scannerChoice);
    }
    void showExamInfo() override {}
    void showExamList(const std::vector<QvExamInfo>& list) override { exams = list; }
    void showExamListPage(int pageCount, int) override { examPageCount = pageCount; }
    void showGradeList(const std::vector<QvGradeInfo>& list) override { grades = list; }
    void showSubjectList(const std::vector<QvSubjectInfo>& list) override { subjects = list; }
    void resetPagePosition() override { offer = {}; }
    void showManualPagePosition(const cv::Mat& image, int dpi, const cv::RotatedRect& frame) override {
        offer = {image, dpi, frame};
    }
    void showPaperCheck() override { ++paperChecks; }
    void showUploadProgress(int total, int ocrOk, int ocrFailed, int uploadOk, int uploadFailed) override {
        progress = {total, ocrOk, ocrFailed, uploadOk, uploadFailed};
    }
    void showUploadSpeed(double, double, double) override {}
    void updateTaskRow(unsigned) override {}
    void showFinishCounts(int uploadOk, int uploadFailed, int ocrFailed) override {
        finish = {uploadOk, uploadFailed, ocrFailed};
    }
    void showMessageBox(const QvMessageBoxRequest& request) override;
    void setWaitBoxText(const std::wstring& text) override;
    void closeWaitBox() override { waiting = false; }

    std::mutex wakeLock_;
    std::condition_variable wake_;
    bool woken_ = false;
};
