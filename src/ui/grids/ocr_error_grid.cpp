#include "ui/grids/ocr_error_grid.h"

#include "foundation/format.h"
#include "foundation/time.h"
#include "foundation/ui_thread.h"

namespace {

constexpr QvListColumn kColumns[] = {{L"学校", 50}, {L"试卷号", 50}, {L"数量", 30}, {L"时间", 65}, {L"操作", 55}};
constexpr int kActionColumn = 4;
constexpr int kRowHeight = 30;
constexpr int kFontPixels = 12;

std::wstring actionText(const QvOcrErrorRecord& record) {
    switch (record.status) {
        case QvOcrErrorStatus::NotDownloaded: return L"未下载";
        case QvOcrErrorStatus::Downloading: return qvFormatWstring(L"下载中 %d/%d", record.files.size(), record.count);
        case QvOcrErrorStatus::Waiting: return L"待处理";
        default: return L"已处理";
    }
}

}  // namespace

QvOcrErrorGrid::QvOcrErrorGrid() : QvListGrid(kColumns, kNoFlexibleColumn) {
    setDefaultFont("宋体", kFontPixels);
    setRecords({});
}

void QvOcrErrorGrid::setRecords(std::vector<QvOcrErrorRecord> records) {
    records_ = std::move(records);
    ++generation_;
    setRowCount(static_cast<int>(records_.size()) + 1);
    stripeRow(0);
    for (int row = 1; row < rowCount(); ++row) {
        updateRow(row - 1);
        setRowHeight(row, kRowHeight);
        stripeRow(row);
        for (int column = 1; column < columnCount(); ++column)
            cell(row, column).format = Qt::AlignCenter | Qt::TextWordWrap;
        cell(row, kActionColumn).textColor = Qt::blue;
    }
}

void QvOcrErrorGrid::updateRow(int index) {
    const QvOcrErrorRecord& record = records_[index];
    setRowTexts(index + 1, {record.schoolName, record.paperNumber, std::to_wstring(record.count),
                            qvMsToDateTimeText(record.timeMs), actionText(record)});
}

void QvOcrErrorGrid::onLButtonUp(QPoint point) {
    const int index = rowAt(point.y()) - 1;
    const bool clicked = isOnPressedCell(point) && columnAt(point.x()) == kActionColumn;
    LwGridCtl::onLButtonUp(point);
    if (! clicked || index < 0 || index >= std::ssize(records_))
        return;
    if (records_[index].status == QvOcrErrorStatus::Waiting)
        takeOver(index);
    else if (records_[index].status != QvOcrErrorStatus::Downloading)
        download(index);
    updateRow(index);
}

void QvOcrErrorGrid::download(int index) {
    records_[index].status = QvOcrErrorStatus::Downloading;
    const auto show = [this, index, generation = generation_](const QvOcrErrorRecord& record) {
        if (generation == generation_) {
            records_[index] = record;
            updateRow(index);
        }
    };
    qvQueueOcrErrorPaperDownload(
        records_[index], [show](const QvOcrErrorRecord& record) { lwPostToUiThread(lwMakeTask(show, record)); });
}

void QvOcrErrorGrid::takeOver(int index) {
    if (qvTakeOverOcrErrorPapers(records_[index]))
        records_[index].status = QvOcrErrorStatus::Processed;
}
