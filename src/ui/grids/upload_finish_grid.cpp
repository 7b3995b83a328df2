#include "ui/grids/upload_finish_grid.h"

#include <algorithm>

namespace {

enum Column { kNameColumn, kNumberColumn, kOkColumn, kFailColumn, kColumnCount };
// The first two headers depend on the mode.
constexpr QvListColumn kColumns[] = {{L"", 400}, {L"", 200}, {L"上传成功数量", 150}, {L"上传失败数量", 150}};
constexpr int kRowHeight = 32;
constexpr int kFontPixels = 16;
constexpr QRgb kHeaderColour = 0xCFD8DD;
constexpr QRgb kOkColour = 0x5090FF;
constexpr QRgb kFailColour = 0xFF8000;

constexpr wchar_t kNoNumber[] = L"——";

QvUploadFinishRow emptyRowFor(const QvWorkTaskItem& item, bool paperMode) {
    const bool known = item.ocrState == QV_TASK_STATE_SUCCESS && item.uploadState != QV_TASK_STATE_EXAM_LOOKUP_FAILED &&
                       item.uploadState != QV_TASK_STATE_CANCELLED;
    if (! known)
        return {L"", paperMode ? L"未知考试试卷" : L"未知错题登记纸", kNoNumber};
    const QvPaperInfo& paper = item.paperInfo;
    return {qvPaperNumberText(paper.paperNumber), paper.examName,
            paper.paperCode.empty() ? kNoNumber : paper.paperCode};
}

}  // namespace

QvUploadFinishGrid::QvUploadFinishGrid() : QvListGrid(kColumns, kNameColumn) {
    // With every column a header, no cell can take the focus.
    setHeaderColumns(kColumnCount, true);
    setDefaultFont("黑体", kFontPixels);
    for (int column = 0; column < kColumnCount; ++column)
        setCellBackground(0, column, kHeaderColour);
    refresh({}, false);
}

std::vector<QvUploadFinishRow> QvUploadFinishGrid::buildRows(const std::vector<QvWorkTaskItem>& items, bool paperMode) {
    std::vector<QvUploadFinishRow> rows;
    for (const QvWorkTaskItem& item : items) {
        const QvUploadFinishRow wanted = emptyRowFor(item, paperMode);
        auto row = std::ranges::find_if(rows, [&](const QvUploadFinishRow& other) {
            return other.name == wanted.name && other.number == wanted.number && (paperMode || other.key == wanted.key);
        });
        if (row == rows.end())
            row = rows.insert(row, wanted);
        ++(item.uploadState == QV_TASK_STATE_SUCCESS ? row->okCount : row->failCount);
    }
    return rows;
}

void QvUploadFinishGrid::refresh(const std::vector<QvWorkTaskItem>& items, bool paperMode) {
    const std::vector<QvUploadFinishRow> rows = buildRows(items, paperMode);
    setRowCount(static_cast<int>(rows.size()) + 1);
    setRowTexts(0, {paperMode ? L"试卷名称" : L"登记纸名称", paperMode ? L"试卷编号" : L"作业编号"});
    for (int row = 1; row < rowCount(); ++row) {
        const QvUploadFinishRow& summary = rows[row - 1];
        setRowTexts(
            row, {summary.name, summary.number, std::to_wstring(summary.okCount), std::to_wstring(summary.failCount)});
        cell(row, kOkColumn).textColor = kOkColour;
        cell(row, kFailColumn).textColor = kFailColour;
    }
    for (int row = 0; row < rowCount(); ++row) {
        setRowHeight(row, kRowHeight);
        centreRow(row);
    }
}
