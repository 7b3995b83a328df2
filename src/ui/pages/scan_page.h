// The first page: sheets come into the batch, from the scanner or from a folder.
#pragma once

#include "ui/step_page.h"

class QvScanPage : public QvStepPage {
public:
    explicit QvScanPage(QvPageHost& pageHost);

    void showScanCount(unsigned count);
    void showScanningState(bool scanning);
    void showLoadPath(const std::wstring& folder);

private:
    void chooseImageFolder();
    void refresh();

    unsigned count_ = 0;
    bool scanning_ = false;
};
