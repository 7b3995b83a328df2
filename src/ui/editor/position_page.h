// The page on which the operator frames the front and the back of a sample sheet by hand.
#pragma once

#include <QLabel>
#include <QSlider>

#include "ui/editor/rotate_rect_image_box.h"
#include "ui/step_page.h"

class QvPositionPage : public QvStepPage {
public:
    explicit QvPositionPage(QvPageHost& pageHost);

    void showManualPagePosition(const cv::Mat& image, int dpi, const cv::RotatedRect& suggestion);
    void resetPagePosition();

    // Degrees; stored within [0, 360).
    void setPageAngle(double angle);
    void setPageRotatedRect(const cv::RotatedRect& frame);

    QvRotateRectImageBox rotateBox;

private:
    void wireViewCommands();
    void showAngle(double angle);
    void confirmPagePosition();
    void makeDoWithFramedPages();
    void offerSheet(int index);
    void goBack();

    QLabel* const uiPageTipsLabel = bind<QLabel>("PageTipsLabel");
    QLabel* const uiPageAngleLabel = bind<QLabel>("PageAngleLabel");
    QSlider* const uiPageAngleSlider = bind<QSlider>("PageAngleSlider");
    QWidget* const uiPageBreakButton = bind("PageBreakButton");
};
