// The look that both programs share: the layouts, style sheet and pictures of skin/, built in as ":/skin/".
#pragma once

#include <opencv2/core/mat.hpp>

#include <QFont>

class QWidget;

// Gives the running QApplication its style, font and icon. Call once, before any window is made.
void qvApplySkin();

// Builds the widgets of a layout such as "main_frame.xml". Its labels show plain text only: they carry
// names from the service and from files, which must not pass for markup.
QWidget* qvLoadLayout(const char* skinFile, QWidget* parent);

// The given family where it is installed, else Noto Sans CJK.
QFont qvSkinFont(const QString& family, int pixelHeight);

// The delete mark: a red disc with a white cross, 20 x 20, four channels.
cv::Mat qvLoadPngImage();
