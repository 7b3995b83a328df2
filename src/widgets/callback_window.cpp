#include "widgets/callback_window.h"

#include "foundation/ui_thread.h"

LwCallbackWindow::LwCallbackWindow() {
    lwSetUiThreadWaker([this] { QMetaObject::invokeMethod(&receiver_, lwRunUiTasks, Qt::QueuedConnection); });
}

LwCallbackWindow::~LwCallbackWindow() {
    lwSetUiThreadWaker({});
    lwDropUiTasks();
}
