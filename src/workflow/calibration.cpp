#include "workflow/calibration.h"

#include <algorithm>

#include "foundation/check.h"
#include "ocr/image_file.h"
#include "ocr/pages/pages_by_qr_code.h"
#include "settings/config.h"
#include "workflow/application.h"
#include "workflow/page_framing.h"
#include "workflow/posts.h"
#include "workflow/shown_paper.h"
#include "workflow/standard_paper.h"
#include "workflow/work_task.h"

namespace {

constexpr int kUsualScanDpi = 200;
constexpr wchar_t kEmptyBatch[] = L"上传试卷为空！";

// Of the work-flow thread. A sheet that cannot be offered leaves the one before in the view.
unsigned offeredSheet = 0;
unsigned framedSheet = 0;  // that the front page was cut from

void offer(const cv::Mat& image, int dpi, const cv::RotatedRect& suggestion) {
    qvPostManualPagePosition(image, dpi, suggestion);
    qvPostCloseMessageBox();
}

// False when the scan shows no page beyond those already framed.
bool offerNextPage(const cv::Mat& image, const std::vector<cv::RotatedRect>& framed, int dpi = kUsualScanDpi) {
    std::vector<cv::RotatedRect> found;
    qvFindPagePosByQrCode(found, dpi, image, framed, qvConfig.get().discern);
    if (found.size() <= framed.size())
        return false;
    offer(image, dpi, found[framed.size()]);
    return true;
}

bool offerSheet(unsigned index, const cv::Mat& image, const std::vector<cv::RotatedRect>& framed) {
    if (image.empty() || ! offerNextPage(image, framed))
        return false;
    offeredSheet = index;
    return true;
}

void qvMakeStandardPaperThreadFunction(const cv::Mat& image) {
    std::optional<QvPaperInfo> reference;
    if (qvStandardFromService)
        reference = qvServerStandardPaper.get();
    QvFramedModel model =
        qvMakeFramedModel(qvPageImages.get(), qvPageImagePos.get(), image.size(), qvConfig.get().discern,
                          qvExamInfo.get().markingMode, reference ? &*reference : nullptr);
    if (! model.hasFeatures) {
        qvStandardPaper.with([](QvPaperInfo& paper) { paper.modelPages = {}; });
        qvPresentShownPaper(kTooFewModelFeatures);
        return;
    }
    qvStandardPaper.set(std::move(model.paper));
    qvSetShownSheet(framedSheet, model.image);
    qvPresentShownPaper(model.state == QV_TASK_STATE_SUCCESS ? L"" : qvTaskStateText(model.state));
}

void qvAddPageBoxThreadFunction(const cv::Mat& image, const cv::RotatedRect& frame) {
    QV_ASSERT(! image.empty());
    QV_ASSERT(qvPageImages.get().size() < kMaxFramedPages);
    cv::Mat page;
    if (const QvFrameResult cut = qvCutFramedPage(image, frame, page); cut != QvFrameResult::Ok) {
        qvPostWarningForWaitBox(cut == QvFrameResult::TooSmall ? L"框选位置太小，请检查" : L"页面特征太少，无法识别！");
        return;
    }
    qvPageImages.with([&](auto& pages) { pages.push_back(page); });
    qvPageImagePos.with([&](auto& frames) { frames.push_back(frame); });

    const std::vector<cv::RotatedRect> frames = qvPageImagePos.get();
    if (frames.size() == 1)
        framedSheet = offeredSheet;
    const bool complete = frames.size() == kMaxFramedPages;
    if (! complete && offerNextPage(image, frames, qvFrameDpi(frame)))
        return;
    if (complete || qvFramesCoverScan(frames, image.size()))
        qvMakeStandardPaperThreadFunction(image);
    else
        offer(image, qvFrameDpi(frame), frame);
}

}  // namespace

void qvPostShowNextPaper(const std::vector<cv::RotatedRect>& frames, unsigned index) {
    qvWorkFlowPool.post(lwMakeTask(qvShowNextPaperThreadFunction, frames, index));
}

void qvPostAddPageBox(const cv::Mat& image, const cv::RotatedRect& frame) {
    qvWorkFlowPool.post(lwMakeTask(qvAddPageBoxThreadFunction, image, frame));
}

void qvPostMakeStandardPaper(const cv::Mat& image) {
    qvWorkFlowPool.post(lwMakeTask(qvMakeStandardPaperThreadFunction, image));
}

void qvStartCalibration() {
    qvPostResetPagePosition();
    qvSetWorkStep(QV_WORK_STEP_CALIBRATE_PAGES);
    const unsigned count = std::min(kSheetsTried, qvWorkTask.itemCount());
    for (unsigned index = 0; index < count; ++index) {
        qvWorkTask.currentIndex = static_cast<int>(index);
        qvPostRecognisingText(index);
        if (offerSheet(index, qvLoadImage(qvWorkTask.item(index).imagePath), {}))
            return;
    }
    qvPostWarningForWaitBox(count == 0 ? kEmptyBatch : L"无法识别试卷！");
}

void qvShowNextPaperThreadFunction(const std::vector<cv::RotatedRect>& frames, unsigned index) {
    if (qvWorkTask.itemCount() == 0) {
        qvPostWarningForWaitBox(kEmptyBatch);
        return;
    }
    std::optional<unsigned> next = qvWorkTask.firstNotDone(index);
    if (! next) {
        qvPostPlainMessageBox(kBackAtFirstSheet);
        next = qvWorkTask.firstNotDone(0);
    }
    if (! next) {
        qvSetWorkStep(QV_WORK_STEP_UPLOAD_FINISHED);
        qvPostCloseMessageBox();
        return;
    }
    qvWorkTask.currentIndex = static_cast<int>(*next);
    const std::wstring path = qvWorkTask.item(*next).imagePath;
    const cv::Mat image = qvLoadImage(path);
    if (! offerSheet(*next, image, frames))
        qvPostWarningForWaitBox(path + (image.empty() ? L" 无法读取或者格式不支持！" : L" 无法识别页面！"));
}
