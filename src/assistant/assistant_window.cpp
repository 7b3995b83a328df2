#include "assistant/assistant_window.h"

#include <QMessageBox>
#include <QScreen>

#include "foundation/format.h"
#include "foundation/text.h"
#include "foundation/ui_thread.h"
#include "platform/launch.h"
#include "settings/config.h"
#include "widgets/controls.h"
#include "widgets/skin.h"

namespace {

constexpr QSize kWindowSize(600, 350);
constexpr QSize kSmallestSize(440, 160);  // below this, the check box would cover a button
constexpr QSize kButtonSize(80, 25);
constexpr QSize kCheckBoxSize(110, 25);
constexpr int kLabelHeight = 20;
constexpr int kMargin = 5;
constexpr int kButtonMargin = 10;
constexpr int kButtonGap = 20;
constexpr char kFontFamily[] = "宋体";
constexpr QColor kBackground(0xF0, 0xF0, 0xF0);
constexpr int kFontPixels = 12;

struct Column {
    const wchar_t* title;
    int width;
};

constexpr Column kColumns[] = {{L"序号", 40}, {L"EndPoint", 280}, {L"Bucket", 100}, {L"耗时", 80}, {L"", 60}};

std::wstring timeText(const QvLineTestEntry& entry) {
    if (entry.elapsedSeconds < 0)
        return {};
    return entry.error.empty() ? qvFormatWstring(L"%.02f秒", entry.elapsedSeconds) : L"无法访问，" + entry.error;
}

}  // namespace

QvAssistantWindow::QvAssistantWindow(QvLineTestEntries routes) : routes_(std::move(routes)) {
    setWindowTitle("Tarnel");
    setPalette(QPalette(kBackground));
    // Under a style sheet, a font is not handed down.
    for (QWidget* control : findChildren<QWidget*>())
        control->setFont(qvSkinFont(kFontFamily, kFontPixels));
    setMinimumSize(kSmallestSize);
    resize(kWindowSize);
    move(screen()->geometry().center() - rect().center());
    setUpGrid();
    finishWhenFound_.setChecked(true);
    enableControls(false);
    connect(&startButton_, &QPushButton::clicked, this, &QvAssistantWindow::onStartTest);
    connect(&confirmButton_, &QPushButton::clicked, this, &QvAssistantWindow::onConfirm);
    pool_.setThreadCount(1);
}

QvAssistantWindow::~QvAssistantWindow() {
    pool_.clear();
    lwDropUiTasks();
}

void QvAssistantWindow::setUpGrid() {
    grid_.setDefaultFont(kFontFamily, kFontPixels);
    grid_.setSelectionMode(LwGridSelectionMode::Rows);
    grid_.setColumnCount(std::ssize(kColumns));
    grid_.setRowCount(std::ssize(routes_) + 1);
    for (int index = 0; const Column& column : kColumns) {
        grid_.setColumnWidth(index, column.width);
        grid_.setCellText(0, index++, column.title);
    }
    for (int row = 0; row < grid_.rowCount(); ++row)
        grid_.stripeRow(row);
    fillGrid(routes_);
}

void QvAssistantWindow::resizeEvent(QResizeEvent*) {
    const int innerWidth = width() - 2 * kMargin;
    const int gridTop = kMargin + kLabelHeight;
    const int buttonsTop = height() - kButtonMargin - kButtonSize.height();
    const int confirmLeft = width() / 2 - kButtonGap / 2;
    label_.setGeometry(kMargin, kMargin, innerWidth, kLabelHeight);
    grid_.setGeometry(kMargin, gridTop, innerWidth, buttonsTop - kButtonMargin - gridTop);
    startButton_.setGeometry({{confirmLeft - kButtonGap - kButtonSize.width(), buttonsTop}, kButtonSize});
    confirmButton_.setGeometry({{confirmLeft, buttonsTop}, kButtonSize});
    finishWhenFound_.setGeometry({{width() - kButtonMargin - kCheckBoxSize.width(), buttonsTop}, kCheckBoxSize});
}

void QvAssistantWindow::fillGrid(const QvLineTestEntries& entries) {
    for (int row = 1; const QvLineTestEntry& entry : entries) {
        const std::wstring texts[] = {std::to_wstring(row), lwUtf8ToWstring(entry.options.endPoint),
                                      lwUtf8ToWstring(entry.options.bucket), timeText(entry),
                                      entry.selected ? L"√" : L""};
        for (int column = 0; const std::wstring& text : texts)
            grid_.setCellText(row, column++, text);
        ++row;
    }
}

void QvAssistantWindow::enableControls(bool testing) {
    finishWhenFound_.setEnabled(! testing);
    startButton_.setEnabled(! testing);
    confirmButton_.setEnabled(chosen_.has_value());
}

void QvAssistantWindow::onStartTest() {
    chosen_.reset();
    enableControls(true);
    fillGrid(routes_);
    pool_.post(lwMakeTask([this, finishWhenFound = finishWhenFound_.isChecked()] {
        const auto showProgress = [this](const QvLineTestEntries& entries) {
            lwPostToUiThread(lwMakeTask(&QvAssistantWindow::fillGrid, this, entries));
        };
        const QvLineTestEntries measured = qvAssistantLineTest(routes_, finishWhenFound, showProgress);
        lwPostToUiThread(lwMakeTask(&QvAssistantWindow::onTestFinished, this, measured));
    }));
}

void QvAssistantWindow::onTestFinished(const QvLineTestEntries& entries) {
    fillGrid(entries);
    if (const auto winner = std::ranges::find_if(entries, &QvLineTestEntry::selected); winner != entries.end())
        chosen_ = winner->options;
    enableControls(false);
}

void QvAssistantWindow::onConfirm() {
    QvConfig config;
    config.load();
    config.oss = chosen_.value_or(config.oss);
    config.saveWithOss();

    const std::wstring program = qvGetModuleFolder() + L"karvo";
    if (lwLaunch(program)) {
        close();
        return;
    }
    auto* box = new QMessageBox(QMessageBox::NoIcon, "错误", qvToQt(L"无法启动主程序：" + program), {}, this);
    box->addButton("确定", QMessageBox::AcceptRole);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}
