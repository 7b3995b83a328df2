#include "ui/window_fixture.h"

#include <QFileDialog>
#include <QLineEdit>
#include <QPointer>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>

#include "support/wait_until.h"
#include "widgets/skin.h"
#include "workflow/application.h"

WindowFixture::WindowFixture() {
    qvApplySkin();
    config.serviceUrl = service.url();
    config.oss = bucket.options();
    config.mac = "00-1A-2B-3C-4D-5E";
    config.scanFolder = folder / L"scans/";
    config.paperFolder = folder / L"papers/";
    config.tempFolder = qvTempFolderOf(config.scanFolder);
}

WindowFixture::~WindowFixture() {
    if (window)
        qvShutDown();
}

void WindowFixture::openWindow() {
    qvStartUp(config);
    window = std::make_unique<QvMainFrame>();
    qvMainFramePtr = window.get();
    show(*window, window->size());
}

void WindowFixture::startProgram() {
    openWindow();
    ASSERT_TRUE(window->start());
    ASSERT_TRUE(reaches(QvPage::Scan));
}

bool WindowFixture::runUntil(const std::function<bool()>& condition) {
    return waitUntil([&] {
        QApplication::processEvents();
        return condition();
    });
}

testing::AssertionResult WindowFixture::reaches(QvPage page) {
    const auto arrived = [&] { return window->currentPage() == page && ! isWaiting(); };
    // A message that waits for its answer will not go by itself.
    const auto stuck = [&] { return ! boxText().empty() && ! isWaiting(); };
    if (runUntil([&] { return arrived() || stuck(); }) && arrived()) {
        settle();
        return testing::AssertionSuccess();
    }
    return testing::AssertionFailure() << "on page " << static_cast<int>(window->currentPage())
                                       << ", box: " << qvToQt(boxText()).toStdString();
}

void WindowFixture::click(const char* control) {
    click(*window->bind(control));
}

void WindowFixture::click(QWidget& control) {
    click(control, control.rect().center());
}

void WindowFixture::click(QWidget& control, QPoint point) {
    settle();
    EXPECT_TRUE(control.isVisible()) << control.objectName().toStdString();
    QWidget* top = control.window();
    QTest::mouseClick(top->windowHandle(), Qt::LeftButton, {}, control.mapTo(top, point));
}

void WindowFixture::type(const char* edit, const QString& text) {
    click(edit);
    QTest::keyClick(window->focusWidget(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(window->focusWidget(), text);
}

// A dialog that is open when the watch is set is not the next one: a click that opens the next one may let the watch
// run while it is still the dialog in front.
void WindowFixture::inNextDialog(const std::function<void(QWidget&)>& operate) {
    auto* watch = new QTimer(window.get());
    const QPointer<QWidget> open = QApplication::activeModalWidget();
    QObject::connect(watch, &QTimer::timeout, [watch, operate, open] {
        if (QWidget* dialog = QApplication::activeModalWidget(); dialog && dialog != open) {
            watch->stop();
            operate(*dialog);
        }
    });
    watch->start(1);
}

void WindowFixture::loadFolderOf(const std::wstring& file) {
    QTabBar* tabs = window->bind<QTabWidget>("ScanTabs")->tabBar();
    click(*tabs, tabs->tabRect(1).center());
    inNextDialog([file](QWidget& dialog) {
        auto* name = dialog.findChild<QLineEdit*>("fileNameEdit");
        name->setText(qvToQt(file));
        QTest::keyClick(name, Qt::Key_Return);
    });
    click("LoadFileButton");
    // The offscreen platform has no window manager to hand the keyboard back.
    show(*window, window->size());
}

std::wstring WindowFixture::boxText() const {
    const auto* message = window->findChild<QLabel*>("lab_msg");
    return message && message->isVisible() ? message->text().toStdWString() : L"";
}

bool WindowFixture::isWaiting() const {
    return ! boxText().empty() && isShown("icon_wait");
}
