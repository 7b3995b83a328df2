#include "bench/reading_times.h"

#include "foundation/text.h"
#include "foundation/timer.h"
#include "read_sheets/processor_time.h"

namespace {

constexpr size_t kWarmUpSheets = 4;
constexpr size_t kTimedSheets = 120;

void requireRecognised(const SheetReading& reading) {
    if (reading.state != QV_TASK_STATE_SUCCESS)
        throw std::runtime_error(lwWstringToUtf8(reading.file + L": " + qvTaskStateText(reading.state)));
}

// The two take turns, so that whatever else the machine does weighs on both alike.
SheetCost meanCost(const Batch& batch, size_t sheetCount) {
    const auto count = static_cast<double>(sheetCount);
    SheetCost mean;
    for (const std::wstring& file : batch.repeated(sheetCount)) {
        mean.floorMs += floorMs(file) / count;
        mean.readingMs += processorMs([&] { requireRecognised(batch.reader().read(file)); }) / count;
    }
    return mean;
}

}  // namespace

SheetCost measureSheetCost(const Batch& batch) {
    meanCost(batch, kWarmUpSheets);
    return meanCost(batch, kTimedSheets);
}

double secondsToRead(const Batch& batch, size_t sheetCount, int workers) {
    const LwTimer timer = LwTimer::started();
    const std::vector<SheetReading> readings = batch.reader().readAll(batch.repeated(sheetCount), workers);
    const double seconds = timer.elapsed();
    std::ranges::for_each(readings, requireRecognised);
    return seconds;
}
