// The box that carries every message, question and "please wait". It lies on a mask inside the window that asks,
// so the caller returns at once; further requests wait their turn and are shown in the same box.
#pragma once

#include <functional>
#include <string>

#include "workflow/message_box_request.h"

class QWidget;

// All on the user-interface thread. Requests that still wait when their window goes are dropped unanswered.
void qvShowMessageBox(QWidget& parent, const QvMessageBoxRequest& request);
// A warning with an OK button.
void qvShowPlainMessageBox(QWidget& parent, const std::wstring& message);
// A warning with OK and Cancel; `onOk` runs for OK alone.
void qvShowConfirmation(QWidget& parent, const std::wstring& message, std::function<void()> onOk);
void qvShowWaitBox(QWidget& parent);

// These act on the first wait box, shown or still queued, so they can never take a message from the operator.
void qvSetMessageBoxText(QWidget& parent, const std::wstring& text);
void qvCloseMessageBox(QWidget& parent);
