#include "ui/grids/work_task_grid.h"

#include "foundation/paths.h"
#include "settings/config.h"
#include "workflow/standard_paper.h"

namespace {

constexpr QvListColumn kColumns[] = {
    {L"序号", 60}, {L"文件名", 390}, {L"学生信息", 150}, {L"识别状态", 150}, {L"上传状态", 230}};
constexpr int kFileColumn = 1;
constexpr int kFontPixels = 13;

// An unrecognised sheet that is uploaded all the same needs nothing from the operator.
bool hidesOcrFailures() {
    return qvConfig.get().uploadUnrecognised && qvExamInfo.get().markingMode != QV_MARKING_MODE_ERROR_REGISTRY_FORM;
}

}  // namespace

std::wstring qvWorkTaskStateText(QV_TASK_STATE state, int code, const std::wstring& message, bool hideFailures) {
    if (state == QV_TASK_STATE_WAITING)
        return {};
    if (state == QV_TASK_STATE_PROCESSING)
        return L"正在处理";
    return state == QV_TASK_STATE_SUCCESS || hideFailures ? L"√" : qvTaskStateText(state, code, message);
}

QvWorkTaskGrid::QvWorkTaskGrid(QvWorkTask& workTask) : QvListGrid(kColumns, kFileColumn), workTask_(workTask) {
    setDefaultFont("宋体", kFontPixels);
    stripeRow(0);
    refresh();
}

void QvWorkTaskGrid::refresh() {
    const bool hideOcrFailures = hidesOcrFailures();
    const LwMutexLocker locker(workTask_.lock);
    const int count = static_cast<int>(workTask_.taskArray.size());
    setRowCount(count + 1);
    for (int index = 0; index < count; ++index) {
        writeRow(index, hideOcrFailures, false);
        stripeRow(index + 1);
    }
}

void QvWorkTaskGrid::updateRow(unsigned index) {
    const bool hideOcrFailures = hidesOcrFailures();
    const LwMutexLocker locker(workTask_.lock);
    if (index < workTask_.taskArray.size())
        writeRow(index, hideOcrFailures, true);
}

void QvWorkTaskGrid::writeRow(unsigned index, bool hideOcrFailures, bool markAbsent) {
    const QvWorkTaskItem& item = workTask_.taskArray[index];
    const int row = static_cast<int>(index) + 1;
    const bool absent = markAbsent && item.paperInfo.absent.filled;
    setRowTexts(row, {std::to_wstring(row), lwFileName(item.imagePath),
                      qvStudentIdText(item.paperInfo.studentId) + (absent ? L" 缺考" : L""),
                      qvWorkTaskStateText(item.ocrState, item.ocrCode, item.ocrMessage, hideOcrFailures),
                      qvWorkTaskStateText(item.uploadState, item.uploadCode, item.uploadMessage, false)});
}
