// The real main window over the real work flow and engine, with the stand-in service and bucket behind them.
// A test works it as an operator does: clicks go to the window at the control's place, so a control that is
// hidden, disabled or under the mask does nothing.
#pragma once

#include <QLabel>
#include <functional>
#include <memory>

#include "settings/config.h"
#include "sheets/sheets.h"
#include "support/stand_in_bucket.h"
#include "support/stand_in_service.h"
#include "support/temp_folder.h"
#include "ui/main_frame.h"
#include "widgets/callback_window.h"
#include "widgets/widget_test.h"

class WindowFixture : public WidgetTest {
protected:
    WindowFixture();
    ~WindowFixture() override;

    // Builds and shows the window alone, for tests that call it as the work flow would.
    void openWindow();
    // The whole start-up, as far as the first page. Change `config` and tell the service its examinations before.
    void startProgram();

    // Runs the event loop until the condition holds; false after a limit that only a failed test reaches.
    [[nodiscard]] static bool runUntil(const std::function<bool()>& condition);
    // Until that page is shown and no wait box is.
    [[nodiscard]] testing::AssertionResult reaches(QvPage page);

    void click(const char* control);
    static void click(QWidget& control);
    static void click(QWidget& control, QPoint point);
    void type(const char* edit, const QString& text);
    // Runs `operate` inside the next modal dialog's own event loop. It must close the dialog.
    void inNextDialog(const std::function<void(QWidget& dialog)>& operate);

    // Through the file dialog, by naming one file of the folder.
    void loadFolderOf(const std::wstring& file);

    std::wstring text(const char* label) const { return window->bind<QLabel>(label)->text().toStdWString(); }
    bool isShown(const char* control) const { return window->bind(control)->isVisible(); }
    // Empty while no message box is open.
    std::wstring boxText() const;

    StandInService service;
    StandInBucket bucket;
    TempFolder folder;
    QvConfig config;
    std::unique_ptr<QvMainFrame> window;

private:
    bool isWaiting() const;

    LwCallbackWindow callbackWindow_;
};
