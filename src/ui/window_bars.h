// The title band and the status bar of the main window, with their commands.
#pragma once

#include "ui/grids/ocr_error_grid.h"
#include "ui/step_page.h"
#include "ui/step_strip.h"

class QvWindowBars : public QvStepPage {
public:
    explicit QvWindowBars(QvPageHost& pageHost);

    void showTitle(const std::wstring& title) { setLabel("WindowTitleLabel", title); }
    void showSoftName(const std::wstring& name) { setLabel("SoftNameLabel", name); }
    void showNetworkStatus(bool ok);
    void showPhaseOf(QvPage page);

    QvOcrErrorGrid ocrErrorGrid;

private:
    void startAssistant();
    void wireMaintenancePanel();

    QvStepStrip stepStrip_;
};
