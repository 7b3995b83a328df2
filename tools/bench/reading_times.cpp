#include "bench/reading_times.h"

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <ctime>

#include "foundation/text.h"
#include "foundation/timer.h"

namespace {

constexpr size_t kWarmUpSheets = 4;
constexpr size_t kTimedSheets = 120;
constexpr double kScaleToPageDpi = 0.5;

void requireRecognised(const SheetReading& reading) {
    if (reading.state != QV_TASK_STATE_SUCCESS)
        throw std::runtime_error(lwWstringToUtf8(reading.file + L": " + qvTaskStateText(reading.state)));
}

void decodeScaleEncode(const std::wstring& file) {
    cv::Mat scaled;
    cv::resize(cv::imread(lwNativePath(file)), scaled, {}, kScaleToPageDpi, kScaleToPageDpi, cv::INTER_AREA);
    std::vector<uchar> jpeg;
    cv::imencode(".jpg", scaled, jpeg);
}

template <typename Work>
double processorMs(Work work) {
    const std::clock_t start = std::clock();
    work();
    return 1000.0 * static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC;
}

// The two take turns, so that whatever else the machine does weighs on both alike.
SheetCost meanCost(const Batch& batch, size_t sheetCount) {
    const auto count = static_cast<double>(sheetCount);
    SheetCost mean;
    for (const std::wstring& file : batch.repeated(sheetCount)) {
        mean.floorMs += processorMs([&] { decodeScaleEncode(file); }) / count;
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
