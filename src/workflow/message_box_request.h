// What a message box shows and whom it tells the answer, apart from how it is drawn.
#pragma once

#include <string>

#include "foundation/object.h"

enum QVMB_RESULT : int {
    QVMB_RESULT_OK = 0,
    QVMB_RESULT_CANCEL = 1,
    QVMB_RESULT_CLOSE = 2,  // closed in any other way
};

// A bit set. A box without buttons is a wait box: only the program closes it.
enum QVMB_BUTTONS : int {
    QVMB_BUTTONS_NONE = 0,
    QVMB_BUTTONS_OK = 1,
    QVMB_BUTTONS_CANCEL = 2,
    QVMB_BUTTONS_OK_CANCEL = QVMB_BUTTONS_OK | QVMB_BUTTONS_CANCEL,
};

enum QVMB_ICON : int {
    QVMB_ICON_NONE = 0,
    QVMB_ICON_WAIT = 1,
    QVMB_ICON_WARNING = 2,
};

inline constexpr wchar_t kWaitBoxText[] = L"正在处理，请稍后...";

class QvMessageBoxCallBack : public LwObjectMT {
public:
    // On the user-interface thread, when the box closes.
    virtual void onResult(QVMB_RESULT result) = 0;
};

struct QvMessageBoxRequest {
    std::wstring message;
    LwObjectPtr<QvMessageBoxCallBack> callback;  // may be null
    QVMB_BUTTONS buttons = QVMB_BUTTONS_OK;
    QVMB_ICON icon = QVMB_ICON_WARNING;
    std::wstring title;

    [[nodiscard]] bool isWaitBox() const { return buttons == QVMB_BUTTONS_NONE; }
};

// Closes the main window on OK or, with `always`, whatever the answer.
class QvCloseWindowCallback : public QvMessageBoxCallBack {
public:
    explicit QvCloseWindowCallback(bool closeAlways) : always(closeAlways) {}
    void onResult(QVMB_RESULT result) override;

private:
    bool always;
};
