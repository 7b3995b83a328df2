#include "workflow/check_papers.h"

#include <algorithm>

#include "foundation/log.h"
#include "ocr/test_paper_discern.h"
#include "workflow/application.h"
#include "workflow/exam_lookup.h"
#include "workflow/exam_selection.h"
#include "workflow/posts.h"
#include "workflow/shown_paper.h"
#include "workflow/standard_paper.h"
#include "workflow/upload.h"
#include "workflow/work_task.h"

namespace {

// Reads sheet after sheet until one leads to an examination.
class ExamSearch {
public:
    ExamSearch() {
        params.checkPaperId = QV_CHECK_NONE;
        lookup.result.state = QV_TASK_STATE_RECOGNITION_ERROR;
    }

    bool run() {
        const unsigned count = std::min(kSheetsTried, qvWorkTask.itemCount());
        for (unsigned index = 0; index < count; ++index) {
            qvPostRecognisingText(index);
            if (trySheet(qvWorkTask.item(index).imagePath)) {
                sheetIndex = index;
                return true;
            }
        }
        return false;
    }

    QvExamLookup lookup;  // the last one; its result is also that of the last recognition
    bool lookedUpQrCode = false;
    QV_EXAM_MATCH_MODE matchMode = QV_EXAM_MATCH_SELECTED;
    unsigned sheetIndex = 0;
    QvPaperInfo sheet;
    cv::Mat joined;

private:
    bool trySheet(const std::wstring& path) {
        qvLog(L"正在识别: " + path);
        const cv::Mat image = qvLoadImage(path);
        if (image.empty()) {
            qvLog(L"图片无法读取");
            return false;
        }
        return tryExamQrCode(image) || tryWholeSheet(image);
    }

    bool tryExamQrCode(const cv::Mat& image) {
        QvPaperNumberInfo number;
        if (! qvPreDiscernPaperNumberQrCode(number, image, params) || ! lookUp(number) || ! lookup.hasStandard)
            return false;
        matchMode = QV_EXAM_MATCH_PER_PAPER;
        return true;
    }

    bool tryWholeSheet(const cv::Mat& image) {
        // Code and message go with the state: a failed recognition must not carry those of the lookup before it.
        lookup.result = {.state = qvDiscernPaper(image, joined, sheet, params, QV_MARKING_MODE_UNSET, nullptr, true)};
        if (! lookup.result.ok() || ! lookUp(sheet.paperNumber))
            return false;
        if (lookup.examInfo.markingMode == QV_MARKING_MODE_ERROR_REGISTRY_FORM)
            matchMode = QV_EXAM_MATCH_ERROR_REGISTRY;
        return true;
    }

    bool lookUp(const QvPaperNumberInfo& number) {
        lookedUpQrCode = number.type == QV_PAPER_NUMBER_QR_CODE;
        lookup = qvFetchExamByPaperNumber(*qvServerConnectorPool.acquire(), number);
        return lookup.result.ok();
    }

    QvDiscernParams params = qvConfig.get().discern;
};

void forgetExam() {
    qvClearStandardPaper();
    qvExamInfo.with([](QvExamInfo& exam) { exam.markingMode = QV_MARKING_MODE_UNSET; });
    qvWorkTask.currentIndex = 0;
    qvExamMatchMode = QV_EXAM_MATCH_SELECTED;
}

void adopt(const ExamSearch& search) {
    qvSelectExam(search.lookup);
    qvStandardPaper.set(search.lookup.hasStandard ? search.lookup.standardPaper : search.sheet);
    if (! search.lookup.hasStandard)
        qvSetShownSheet(search.sheetIndex, search.joined);
}

void goOnWith(QV_EXAM_MATCH_MODE matchMode) {
    qvExamMatchMode = matchMode;
    if (matchMode != QV_EXAM_MATCH_SELECTED) {
        qvStartUploadThreadFunction(false);
    } else if (qvStandardFromService) {
        qvRecogniseFirstPapers();
    } else {
        qvRereadShownPaper();
        qvPresentShownPaper({});
    }
}

void letOperatorChoose(const QvCallResult& result, bool lookedUpQrCode) {
    if (lookedUpQrCode)
        qvPostPlainMessageBox(result.text() + L"。\r\n也可能是考试试卷贴了二维码干扰识别，请选择考试编号");
    qvLog(result.text());
    qvSetWorkStep(QV_WORK_STEP_SELECT_EXAM);
    qvPostUpdateExamList({}, {}, {}, 1, true);
}

void qvCheckPapersThreadFunction() {
    forgetExam();
    ExamSearch search;
    QvCallResult& result = search.lookup.result;
    if (search.run()) {
        adopt(search);
        if (! qvUploadRefusal(search.lookup.examInfo, search.lookup.hasStandard).empty())
            result.state = QV_TASK_STATE_CANCELLED;
    }
    qvPostExamInfo();
    if (result.ok())
        goOnWith(search.matchMode);
    else
        letOperatorChoose(result, search.lookedUpQrCode);
}

}  // namespace

void qvStartCheck() {
    if (qvWorkStep == QV_WORK_STEP_ADD_PAPERS) {
        qvWorkFlowPool.post(lwMakeTask(qvCheckPapersThreadFunction));
    } else {
        qvLog(L"异常：非添加试卷状态尝试进入核对状态");
        qvPostCloseMessageBox();
    }
}
