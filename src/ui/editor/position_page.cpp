#include "ui/editor/position_page.h"

#include <algorithm>
#include <cmath>

#include "foundation/check.h"
#include "foundation/format.h"
#include "workflow/calibration.h"
#include "workflow/standard_paper.h"
#include "workflow/work_task.h"

namespace {

// Degrees.
constexpr double kAngleStep = 0.5;
constexpr double kQuarterTurn = 90;
constexpr double kFullTurn = 360;

constexpr double kZoomStep = 0.9;
constexpr double kMinZoom = 0.1;
constexpr double kMaxZoom = 2.0;

// A turn just short of none, once a full turn is added, rounds to a full turn; that is none as well.
double normalized(double angle) {
    double rest = std::fmod(angle, kFullTurn);
    if (rest < 0)
        rest += kFullTurn;
    return rest >= kFullTurn ? rest - kFullTurn : std::abs(rest);
}

bool hasFramedPage() {
    return ! qvPageImages.get().empty();
}

}  // namespace

QvPositionPage::QvPositionPage(QvPageHost& pageHost) : QvStepPage(pageHost) {
    place("PageImageBox", rotateBox);
    rotateBox.setFitMode(LwcvFitMode::Centred);
    uiPageBreakButton->hide();

    wireViewCommands();
    onClick("PageAffirmButton", [this] { confirmPagePosition(); });
    onClick("PageBreakButton", [this] { makeDoWithFramedPages(); });
    onClick("PageChangePaperButton", [this] { offerSheet(qvWorkTask.currentIndex + 1); });
    onClick("PageBackButton", [this] { goBack(); });
}

void QvPositionPage::wireViewCommands() {
    const auto turnBy = [this](double degrees) {
        return [this, degrees] { setPageAngle(rotateBox.rotatedRect().angle + degrees); };
    };
    onClick("PageSubAngleButton", turnBy(-kAngleStep));
    onClick("PageAddAngleButton", turnBy(kAngleStep));
    onClick("PageRotate90Button", turnBy(kQuarterTurn));
    connect(uiPageAngleSlider, &QSlider::valueChanged, this, [this](int steps) { setPageAngle(steps * kAngleStep); });

    onClick("PageOriginalSizeButton", [this] { rotateBox.setZoom(1); });
    onClick("PageEnlargeButton", [this] { rotateBox.setZoom(std::min(rotateBox.zoom() / kZoomStep, kMaxZoom)); });
    onClick("PageReduceButton", [this] { rotateBox.setZoom(std::max(rotateBox.zoom() * kZoomStep, kMinZoom)); });
}

void QvPositionPage::showManualPagePosition(const cv::Mat& image, int dpi, const cv::RotatedRect& suggestion) {
    const bool back = hasFramedPage();
    uiPageBreakButton->setVisible(back);
    uiPageTipsLabel->setText(qvToQt(
        qvFormatWstring(L"该试卷为第三方试卷或印刷有问题，请调整试卷角度，并框选%s面位置", back ? L"反" : L"正")));
    // The worker fills both lists together, one entry for each side of the sheet.
    QV_ASSERT(qvPageImages.get().size() == qvPageImagePos.get().size());
    QV_ASSERT(qvPageImages.get().size() <= 2);
    rotateBox.setPageImage(image, dpi);
    setPageRotatedRect(suggestion);
    rotateBox.fitToWindow();
}

void QvPositionPage::resetPagePosition() {
    qvClearFramedPages();
    rotateBox.setPageImage({});
}

void QvPositionPage::setPageAngle(double angle) {
    cv::RotatedRect frame = rotateBox.rotatedRect();
    frame.angle = static_cast<float>(normalized(angle));
    setPageRotatedRect(frame);
}

void QvPositionPage::setPageRotatedRect(const cv::RotatedRect& frame) {
    showAngle(normalized(frame.angle));
    rotateBox.setRotatedRect(frame);
}

// The slider must not answer: it would round the frame's angle to its own steps.
void QvPositionPage::showAngle(double angle) {
    const QSignalBlocker silent(uiPageAngleSlider);
    uiPageAngleSlider->setValue(cvRound(angle / kAngleStep));
    uiPageAngleLabel->setText(qvToQt(qvFormatWstring(L"旋转角度: %.01f°", angle)));
}

// The view is empty when none of the first sheets could be read.
void QvPositionPage::confirmPagePosition() {
    if (rotateBox.pageImage().empty())
        return;
    showWaitBox();
    qvPostAddPageBox(rotateBox.pageImage(), rotateBox.rotatedRect());
}

void QvPositionPage::makeDoWithFramedPages() {
    if (! hasFramedPage())
        return;
    showWaitBox();
    qvPostMakeStandardPaper(rotateBox.pageImage());
}

void QvPositionPage::offerSheet(int index) {
    showWaitBox();
    qvPostShowNextPaper(qvPageImagePos.get(), static_cast<unsigned>(index));
}

void QvPositionPage::goBack() {
    if (! hasFramedPage()) {
        host.backToExamList();
        return;
    }
    qvClearFramedPages();
    offerSheet(qvWorkTask.currentIndex);
}
