// Changes to the main window from any thread. Each copies its arguments and runs later on the user-interface
// thread, in posting order; one that finds no window there is dropped.
#pragma once

#include "workflow/main_window.h"

void qvPostWorkStep(QV_WORK_STEP step);
void qvPostWindowTitle(const std::wstring& title);
void qvPostSoftName(const std::wstring& name);
void qvPostNetworkStatus(bool ok);

void qvPostScanCount(unsigned count);
void qvPostScanningState(bool scanning);
void qvPostLoadPath(const std::wstring& folder);

void qvPostExamInfo();
void qvPostExamList(const std::vector<QvExamInfo>& exams, int pageCount, int page);
void qvPostGradeList(const std::vector<QvGradeInfo>& grades);
void qvPostSubjectList(const std::vector<QvSubjectInfo>& subjects);

void qvPostResetPagePosition();
// The image's pixels are shared with the window, so the caller must leave them alone.
void qvPostManualPagePosition(const cv::Mat& image, int dpi, const cv::RotatedRect& suggestion);
void qvPostPaperCheck();

void qvPostUploadProgress(int total, int ocrOk, int ocrFailed, int uploadOk, int uploadFailed);
void qvPostUploadSpeed(double elapsedSeconds, double ocrRate, double uploadRate);
void qvPostTaskRow(unsigned index);
void qvPostFinishCounts(int uploadOk, int uploadFailed, int ocrFailed);

// Boxes lie over the main window.
void qvPostMessageBox(const std::wstring& message, const LwObjectPtr<QvMessageBoxCallBack>& callback,
                      QVMB_BUTTONS buttons = QVMB_BUTTONS_OK, QVMB_ICON icon = QVMB_ICON_WARNING,
                      const std::wstring& title = {});
// A warning with an OK button.
void qvPostPlainMessageBox(const std::wstring& message);

// These act on the wait box alone.
void qvPostMessageBoxText(const std::wstring& text);
void qvPostCloseMessageBox();

// How a request ends: the wait box closes and the warning, unless it is empty, takes its place.
void qvPostWarningForWaitBox(const std::wstring& message);
