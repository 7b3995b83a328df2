// Measures speed and memory, and prints each figure beside its target. A missed target is no error: the figures
// depend on the machine and on what else it does.

#include <opencv2/core/utility.hpp>

#include <iostream>

#include "bench/program_runs.h"
#include "bench/reading_times.h"
#include "foundation/format.h"
#include "foundation/text.h"
#include "platform/memory.h"
#include "read_sheets/model_paper.h"
#include "settings/config.h"
#include "sheets/options.h"
#include "support/temp_folder.h"

namespace {

constexpr const char* kUsage =
    "usage: bench [--sheets N] [--forms DIR --frame CX,CY,W,H,ANGLE]\n"
    "  --sheets  of the whole upload; 2000 by default\n"
    "  --forms   also times real scans of 200 dpi: DIR holds them, and model.jpg and draw.json as for read_sheets\n"
    "  --frame   the page in model.jpg";

constexpr unsigned kUploadSheets = 2000;
constexpr int kManyWorkers = 8;
constexpr size_t kSheetsPerWorker = 150;

struct Target {
    double limit;
    const char* unit;
    bool isMinimum = false;
};

constexpr Target kSheetCost{3, "x"};
constexpr Target kSpeedUp{6, "x", true};
constexpr Target kUploadTime{1.2, "x"};
constexpr Target kLastQuarterTime{1, "x"};
constexpr Target kPeakMemory{400, "MB"};
constexpr Target kMemoryGrowth{5, "%"};
constexpr Target kStartTime{2, "s"};
constexpr Target kIdleLoad{1, "%"};

void report(const std::string& figure, double value, const Target& target, const std::string& detail = {}) {
    const bool met = target.isMinimum ? value >= target.limit : value <= target.limit;
    std::cout << qvFormatString("%-46s %7.2f %-2s  %s %3g %-2s  %-6s  %s\n", figure, value, target.unit,
                                target.isMinimum ? ">=" : "<=", target.limit, target.unit, met ? "met" : "MISSED",
                                detail)
              << std::flush;
}

void reportSheetCost(const std::string& kind, const Batch& batch) {
    const SheetCost cost = measureSheetCost(batch);
    report(kind + ", against the floor", cost.readingMs / cost.floorMs, kSheetCost,
           qvFormatString("%.1f ms against %.1f ms", cost.readingMs, cost.floorMs));
}

void reportScaling(const Batch& batch) {
    const auto sheetsPerSecond = [&](int workers) {
        const size_t count = kSheetsPerWorker * workers;
        return static_cast<double>(count) / secondsToRead(batch, count, workers);
    };
    const double one = sheetsPerSecond(1);
    const double many = sheetsPerSecond(kManyWorkers);
    report(qvFormatString("%d workers against 1", kManyWorkers), many / one, kSpeedUp,
           qvFormatString("%.0f against %.0f sheets a second", many, one));
}

void reportUpload(const Batch& batch, size_t count) {
    const int workers = QvConfig().ocrThreads;
    const double alone = secondsToRead(batch, count, workers);
    const UploadFigures upload = measureUpload(batch, markedDesign().printedNumber, count);
    const auto& [first, second, third, last] = upload.quarters;
    report(qvFormatString("upload of %d sheets against recognition", count), upload.seconds / alone, kUploadTime,
           qvFormatString("%.1f s against %.1f s, %d workers", upload.seconds, alone, workers));
    // All four, so that a miss shows whether the sheets got slower or the machine did.
    report("  its last quarter against its first", (last.seconds - third.seconds) / first.seconds, kLastQuarterTime,
           qvFormatString("quarters of %.1f, %.1f, %.1f, %.1f s", first.seconds, second.seconds - first.seconds,
                          third.seconds - second.seconds, last.seconds - third.seconds));
    report("  its peak memory", upload.peakMb, kPeakMemory);
    report("  growth of memory after the first quarter", 100 * (last.residentMb / first.residentMb - 1), kMemoryGrowth,
           qvFormatString("%.0f, %.0f, %.0f, %.0f MB", first.residentMb, second.residentMb, third.residentMb,
                          last.residentMb));
}

void reportStart() {
    const StartFigures start = measureStart();
    report("start until sheets can be added, offline", start.seconds, kStartTime);
    report("idle, of one core", 100 * start.idleShare, kIdleLoad);
}

void run(sheets::Options options) {
    const unsigned uploadSheets = options.number("--sheets", kUploadSheets);
    const std::string forms = options.text("--forms");
    const std::string frame = options.text("--frame");
    options.rest(0);
    if (uploadSheets == 0)
        throw std::invalid_argument("an upload needs sheets");

    // As in karvo. The floor gains by both as well.
    cv::setNumThreads(0);
    lwKeepFreedMemory();
    if (! loadTrainedModels())
        throw std::runtime_error("the trained models are missing");

    const TempFolder folder;
    const Batch marked = generateBatch(markedDesign(), lwNativePath(folder / L"marked"));
    reportSheetCost("sheet with marks", marked);
    reportSheetCost("matched sheet", generateBatch(matchedDesign(), lwNativePath(folder / L"matched")));
    if (! forms.empty())
        reportSheetCost("matched real scan", loadBatch(forms, parseFrame(frame)));
    reportScaling(marked);
    reportUpload(marked, uploadSheets);
    reportStart();
}

}  // namespace

int main(int argc, char** argv) {
    return sheets::runTool(run, {argc, argv}, kUsage);
}
