// The window that plays a demonstration video. A parent has at most one, which is not modal.
#pragma once

#include <string>

class QWidget;

// Call before other threads start: it sets an environment variable.
void qvChooseMediaBackEnd();

// An empty address opens the player with nothing to play.
void qvShowVideo(QWidget& parent, const std::string& address);
