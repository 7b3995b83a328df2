// All that the work flow knows of the main window. Its methods run on the user-interface thread only;
// other threads reach them through workflow/posts.h.
#pragma once

#include <opencv2/core/mat.hpp>

#include <atomic>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "service/exam_info.h"
#include "workflow/message_box_request.h"
#include "workflow/work_step.h"

class QvMainWindow {
public:
    virtual ~QvMainWindow() = default;

    virtual void setWorkStep(QV_WORK_STEP step) = 0;
    virtual void setWindowTitle(const std::wstring& title) = 0;
    virtual void setSoftName(const std::wstring& name) = 0;
    virtual void showNetworkStatus(bool ok) = 0;
    // Ends the program.
    virtual void closeWindow() = 0;

    // Adding sheets.
    virtual void showScanCount(unsigned count) = 0;
    virtual void showScanningState(bool scanning) = 0;
    virtual void showLoadPath(const std::wstring& folder) = 0;
    // The answer, given at once or later, is the index of the chosen name or nothing.
    using ScannerAnswer = std::function<void(std::optional<std::size_t>)>;
    virtual void chooseScanner(const std::vector<std::wstring>& names, std::size_t preselected,
                               const ScannerAnswer& answer) = 0;

    // Choosing the examination. showExamInfo reads qvExamInfo.
    virtual void showExamInfo() = 0;
    virtual void showExamList(const std::vector<QvExamInfo>& exams) = 0;
    virtual void showExamListPage(int pageCount, int page) = 0;
    virtual void showGradeList(const std::vector<QvGradeInfo>& grades) = 0;
    virtual void showSubjectList(const std::vector<QvSubjectInfo>& subjects) = 0;

    // The model paper. showPaperCheck reads qvStandardPaper and qvStandardImage.
    virtual void resetPagePosition() = 0;
    virtual void showManualPagePosition(const cv::Mat& image, int dpi, const cv::RotatedRect& suggestion) = 0;
    virtual void showPaperCheck() = 0;

    // Uploading. A row may have left the batch by the time its update arrives.
    virtual void showUploadProgress(int total, int ocrOk, int ocrFailed, int uploadOk, int uploadFailed) = 0;
    virtual void showUploadSpeed(double elapsedSeconds, double ocrRate, double uploadRate) = 0;
    virtual void updateTaskRow(unsigned index) = 0;
    virtual void showFinishCounts(int uploadOk, int uploadFailed, int ocrFailed) = 0;

    // Opens the box, or queues it behind the open one.
    virtual void showMessageBox(const QvMessageBoxRequest& request) = 0;
    // These act on the wait box alone, shown or still queued, and do nothing without one.
    virtual void setWaitBoxText(const std::wstring& text) = 0;
    virtual void closeWaitBox() = 0;
};

// Set before the window posts the start-up task; qvShutDown clears it.
extern std::atomic<QvMainWindow*> qvMainFramePtr;
