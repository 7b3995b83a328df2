// The page that follows a running upload: progress, speeds and the state of every sheet.
#pragma once

#include <QTimer>

#include "ui/grids/work_task_grid.h"
#include "ui/step_page.h"

class QvUploadPage : public QvStepPage {
public:
    explicit QvUploadPage(QvPageHost& pageHost);

    void showUploadProgress(int total, int recognised, int uploaded);
    void showUploadSpeed(const QvUploadSpeed& speed);

    QvWorkTaskGrid workTaskGrid{qvWorkTask};

private:
    void showProgress(const char* bar, const char* label, int done, int total);

    QTimer speedTimer_;
};
