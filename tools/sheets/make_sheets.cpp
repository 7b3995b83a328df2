// Writes scans of made-up answer sheets into a folder, each with its true reading beside it.

#include <fstream>

#include "foundation/format.h"
#include "foundation/json.h"
#include "read_sheets/sheet_reader.h"
#include "sheets/options.h"
#include "sheets/sheets.h"

namespace {

using namespace sheets;

constexpr const char* kUsage =
    "usage: make_sheets DIR [--count N] [--seed FIRST] [--mixed] [--no-marks]\n"
    "  Without --mixed the sheets are one examination's batch: one design, one scanner, different pupils.\n"
    "  --mixed     a different design and scanner for every sheet\n"
    "  --no-marks  no locating marks, so that the sheets must be matched to a model paper";

// As the --frame option of read_sheets takes it.
std::string frameText(const cv::RotatedRect& page) {
    return qvFormatString("%.1f,%.1f,%.1f,%.1f,%.2f", page.center.x, page.center.y, page.size.width, page.size.height,
                          page.angle);
}

// The line that read_sheets should print, and how to ask it.
void writeTruth(const std::filesystem::path& image, const Design& design, const Sheet& sheet) {
    Json::Value json;
    lwJsonParse(toJson({.file = image.filename().wstring(), .state = QV_TASK_STATE_SUCCESS, .paper = sheet.truth}),
                json);
    json.removeMember("ms");
    json["mode"] = design.mode();
    json["needsModel"] = design.needsModel();
    json["doubleScoreBoxes"] = design.doubleScoreBoxes;
    for (const QvPageLocation& page : sheet.truth.pages)
        json["frames"].append(frameText(page.position));
    std::ofstream file(std::filesystem::path(image).replace_extension(".json"));
    if (! (file << lwJsonWrite(json) << std::flush))
        throw std::runtime_error("cannot write the reading of " + image.string());
}

void run(Options options) {
    const unsigned count = options.number("--count", 20);
    const unsigned first = options.number("--seed", 1);
    const bool mixed = options.flag("--mixed");
    const bool marks = ! options.flag("--no-marks");
    const std::filesystem::path folder = options.rest(1).front();
    std::filesystem::create_directories(folder);
    for (unsigned seed = first; seed != first + count; ++seed) {
        Design design = mixed ? randomDesign(seed) : Design();
        design.locatingMarks = marks;
        const Sheet sheet = make(design, randomAnswers(design, seed), mixed ? randomScanner(seed) : batchScanner(seed));
        const std::filesystem::path image = folder / qvFormatString("sheet_%04u.jpg", seed);
        sheet.save(image);
        writeTruth(image, design, sheet);
    }
}

}  // namespace

int main(int argc, char** argv) {
    return sheets::runTool(run, {argc, argv}, kUsage);
}
