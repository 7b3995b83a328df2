// Makes Qt's event loop run the tasks that workers post to the user-interface thread.
#pragma once

#include <QObject>

// Make one on that thread. Tasks that are still queued when it goes are dropped unrun.
class LwCallbackWindow {
public:
    LwCallbackWindow();
    ~LwCallbackWindow();

private:
    QObject receiver_;
};
