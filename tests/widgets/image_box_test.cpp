#include "widgets/image_box.h"

#include <QScrollBar>

#include "widgets/widget_test.h"

namespace {

// 1000 x 500, white with a red bottom right quarter, in a view of 400 x 400.
class ImageBox : public WidgetTest {
protected:
    ImageBox() {
        cv::Mat image(500, 1000, CV_8UC3, cv::Scalar::all(255));
        image({500, 250, 500, 250}) = cv::Scalar(0, 0, 255);
        box.setImage(image);
        box.setBackground(Qt::gray);
        show(box, {400, 400});
    }

    QColor colorAt(QPoint point) { return box.viewport()->grab().toImage().pixelColor(point); }

    LwcvImageBox box;
};

TEST_F(ImageBox, FitsPaintsAndMapsPointsBack) {
    using enum LwcvFitMode;
    box.setZoom(0);
    settle();
    for (const auto& [mode, shown] : {std::pair(Centred, QRect(0, 100, 400, 200)),
                                      {TopLeft, QRect(0, 0, 400, 200)},
                                      {Stretch, QRect(0, 0, 400, 400)}}) {
        box.setFitMode(mode);
        EXPECT_EQ(box.displayRect(), shown);
        EXPECT_EQ(box.clientToImage({100, shown.y() + shown.height() / 2}), cv::Point(250, 250));
        EXPECT_EQ(colorAt(shown.topRight()), Qt::white);
        EXPECT_EQ(colorAt(shown.bottomRight()), Qt::red);
        EXPECT_EQ(colorAt({399, 399}), mode == Stretch ? Qt::red : Qt::gray);
    }
}

TEST_F(ImageBox, AZoomedImageScrollsUnlessBarsAreOff) {
    box.setZoom(2);
    settle();
    box.horizontalScrollBar()->setValue(900);
    turnWheel(box.viewport(), 3);
    EXPECT_EQ(box.clientToImage({20, 40}), cv::Point(460, 200));
    EXPECT_EQ(colorAt({95, 145}), Qt::white);
    EXPECT_EQ(colorAt({105, 145}), Qt::red);

    box.setScrollBars(false);
    settle();
    EXPECT_EQ(box.sourceRect(), cv::Rect(0, 0, 200, 200));
}

TEST_F(ImageBox, RefusesOtherImageTypesAndMapsNothingWithoutImageOrSize) {
    EXPECT_FALSE(box.setImage(cv::Mat(4, 4, CV_8UC4)));
    EXPECT_FALSE(box.setImage(cv::Mat(4, 4, CV_16UC1)));
    EXPECT_EQ(box.image().cols, 1000);

    box.viewport()->resize(0, 0);
    EXPECT_EQ(box.clientToImage({1, 1}), std::nullopt);
    show(box, {300, 300});
    EXPECT_TRUE(box.setImage({}));
    EXPECT_EQ(box.clientToImage({1, 1}), std::nullopt);
    EXPECT_EQ(colorAt({1, 1}), Qt::gray);
}

}  // namespace
