#include <opencv2/imgproc.hpp>

#include "ui/editor/editor_fixture.h"

namespace {

// A white scan of 200 dpi with a black spot in the middle of the suggested frame.
class PositionPage : public EditorFixture {
protected:
    void offer(float angle) {
        if (! window)
            openWindow();
        cv::Mat scan(600, 800, CV_8UC3, cv::Scalar::all(255));
        cv::circle(scan, {300, 200}, 10, cv::Scalar::all(0), cv::FILLED);
        window->setWorkStep(QV_WORK_STEP_CALIBRATE_PAGES);
        window->showManualPagePosition(scan, 200, {{300, 200}, {200, 120}, angle});
        click("PageOriginalSizeButton");
    }

    cv::Point spot() const {
        cv::Mat gray;
        cv::cvtColor(pageView().image(), gray, cv::COLOR_BGR2GRAY);
        return centreOf(cv::boundingRect(gray < 128));
    }
};

TEST_F(PositionPage, AFrameDraggedOnTheTurnedScanIsKeptInTheScansPixels) {
    const struct {
        float angle;
        cv::Point grab, move;  // on the shown image, the first from the frame's centre
        cv::Point2f centre;
        cv::Size2f size;
    } cases[] = {{0, {0, 0}, {20, 10}, {340, 220}, {200, 120}},
                 {90, {0, 0}, {20, 0}, {300, 240}, {200, 120}},
                 {210, {50, 0}, {20, 0}, {282.7F, 190}, {240, 120}},
                 {0, {50, 0}, {9000, 0}, {550, 200}, {700, 120}},
                 {0, {-50, 0}, {150, 0}, {396, 200}, {8, 120}}};
    for (const auto& [angle, grab, move, centre, size] : cases) {
        offer(angle);
        drag(pageView(), spot() + grab, spot() + grab + move);
        const cv::RotatedRect frame = pageView().rotatedRect();
        EXPECT_LT(cv::norm(frame.center - centre), 2.5) << frame.center;
        EXPECT_NEAR(frame.size.width, size.width, 2);
        EXPECT_EQ(frame.size.height, size.height);
        EXPECT_EQ(frame.angle, angle);
    }
}

TEST_F(PositionPage, AnglesAreShownWithinOneTurnAndZoomStopsAtItsLimits) {
    const auto shown = [&] {
        return std::pair(text("PageAngleLabel"), window->bind<QSlider>("PageAngleSlider")->value());
    };
    offer(370.2F);
    EXPECT_EQ(shown(), std::pair(std::wstring(L"旋转角度: 10.2°"), 20));
    EXPECT_EQ(pageView().rotatedRect().angle, 370.2F);
    offer(0);
    click("PageSubAngleButton");
    EXPECT_EQ(shown(), std::pair(std::wstring(L"旋转角度: 359.5°"), 719));
    click("PageRotate90Button");
    EXPECT_EQ(pageView().rotatedRect().angle, 89.5F);

    pageView().setZoom(1.9);
    click("PageEnlargeButton");
    EXPECT_EQ(pageView().zoom(), 2.0);
    pageView().setZoom(0.105);
    click("PageReduceButton");
    EXPECT_EQ(pageView().zoom(), 0.1);
}

TEST_F(PositionPage, AnAngleJustShortOfNoTurnIsNone) {
    offer(0);
    window->positionPage.setPageAngle(-1e-15);
    EXPECT_EQ(text("PageAngleLabel"), L"旋转角度: 0.0°");
    EXPECT_EQ(window->bind<QSlider>("PageAngleSlider")->value(), 0);
    EXPECT_EQ(pageView().rotatedRect().angle, 0);
}

// A frame of odd sides lies on the shown image by whole pixels of its half size, its spare pixel to the right and
// below; a click inside it gives that placement back. Around the scan the view is white.
TEST_F(PositionPage, AnOddFrameLiesByWholePixelsOnAWhiteView) {
    openWindow();
    window->setWorkStep(QV_WORK_STEP_CALIBRATE_PAGES);
    window->showManualPagePosition(cv::Mat(100, 120, CV_8UC3, cv::Scalar::all(0)), 100, {{51, 41}, {41, 31}, 0});
    click("PageOriginalSizeButton");
    settle();
    EXPECT_EQ(pageView().viewport()->grab().toImage().pixelColor(0, 0), QColor(Qt::white));
    const QPoint centre = pageView().imageToClient({51, 41});
    QTest::mouseClick(pageView().viewport(), Qt::LeftButton, {}, centre);
    EXPECT_EQ(pageView().rotatedRect().center, cv::Point2f(51.5F, 41.5F));
    EXPECT_EQ(pageView().rotatedRect().size, cv::Size2f(41, 31));
}

}  // namespace
