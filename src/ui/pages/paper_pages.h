// What surrounds the editor on the two pages that show a paper: labels, zoom, full screen and the ways onward.
#pragma once

#include <QSlider>

#include "service/exam_info.h"
#include "ui/editor/editor_page.h"
#include "ui/pages/traced_counts.h"

class QvPaperPages : public QvStepPage {
public:
    QvPaperPages(QvPageHost& pageHost, QvEditorPage& editor);

    void showExamInfo(const QvExamInfo& exam);
    void updatePaperSummary();
    void clearTypedCounts() { typedCounts_.clear(); }

    // Clamped to the sliders' range.
    void setImageZoom(int percent);

    // Starts the upload unless the paper has a fault; doubts are put to the operator first.
    void checkAndStartUpload(bool checkCounts, bool single);

private:
    void wireZoom(QSlider& slider, const char* reduceButton, const char* enlargeButton);
    void wireCommands();
    void showTotals();
    void showStudent();
    void backToExamList();
    void frameAgain();
    std::wstring firstFault(bool checkCounts);
    void startUpload(bool single);

    QvEditorPage& editor_;
    QvTracedCounts typedCounts_{host, editor_};
    QSlider* const uiNetImageRatioSlider = bind<QSlider>("NetImageRatioSlider");
    QSlider* const uiTradImageRatioSlider = bind<QSlider>("TradImageRatioSlider");
};
