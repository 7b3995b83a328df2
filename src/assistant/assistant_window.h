// The assistant's one window: test the routes, then store the winner and go back to karvo.
#pragma once

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>

#include "assistant/route_test.h"
#include "foundation/thread_pool.h"
#include "widgets/grid_ctl.h"

class QvAssistantWindow final : public QWidget {
public:
    explicit QvAssistantWindow(QvLineTestEntries routes);

    // A running test finishes first.
    ~QvAssistantWindow() override;

private:
    void setUpGrid();
    void resizeEvent(QResizeEvent* event) override;
    void fillGrid(const QvLineTestEntries& entries);
    void enableControls(bool testing);

    void onStartTest();
    void onTestFinished(const QvLineTestEntries& entries);
    void onConfirm();

    const QvLineTestEntries routes_;
    std::optional<AliyunOssOptions> chosen_;

    QLabel label_{"云存储线路测试,请保持网络畅通，禁止占用网络流量", this};
    LwGridCtl grid_{this};
    QPushButton startButton_{"开始测试", this};
    QPushButton confirmButton_{"确认完成", this};
    QCheckBox finishWhenFound_{"发现可用即完成", this};
    LwThreadPool pool_;
};
