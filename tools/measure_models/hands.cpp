// The "hands" command: makes the two examinations' model papers, reads every sheet and prints the figures.
#include "hands.h"

#include <fmt/core.h>
#include <opencv2/core/utility.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <stdexcept>
#include <string_view>
#include <utility>

#include "hand_sheets.h"
#include "ocr/image_file.h"
#include "platform/encoding.h"
#include "read_sheets/sheet_reader.h"

const char* const kHandsUsage =
    "usage: measure_models hands DIGIT_TILES --forms DIR --frame CX,CY,W,H,ANGLE [--misreads]\n"
    "                      [--score-margin N] [--drawn-margin N] [--cut SIDE] [--one-bit LEVEL] [--save DIR]\n"
    "  DIGIT_TILES  a sheet of square tiles of handwritten digits, row n the digit n\n"
    "  --forms      holds model.jpg, a blank form scanned at 200 dpi, into which the numbers and scores are written\n"
    "  --frame      the page in model.jpg\n"
    "  --misreads   also lists every wrong digit and score\n"
    "  --score-margin  pixels of the page at 100 dpi around a score's tile in its cell, 6 unless given\n"
    "  --drawn-margin  pixels of the page at 100 dpi that the number and the boxes are drawn outside their print on\n"
    "               the model paper, 6 unless given\n"
    "  --cut        left, right, top or bottom: cuts that side off 40 % of every score box written in and of the\n"
    "               number's row, or a cell and 40 % of the next off its end, as the scan's edge would\n"
    "  --one-bit    scans in black and white, grey levels below LEVEL black, every sheet and the model\n"
    "  --save       keeps every sheet there: composed (.png), scanned (.jpg) and as found (_found.png)";

namespace {

constexpr int kScanDpi = 200;

cv::Mat3b readColor(const std::string& path) {
    cv::Mat3b image = qvReadImageColor(path);
    if (image.empty())
        throw std::runtime_error("cannot read " + path);
    return image;
}

Material loadMaterial(const std::string& tileSheet, const std::string& forms, const cv::RotatedRect& frame) {
    Material material;
    material.tiles = cutTiles(readColor(tileSheet));
    material.numbers = dealNumbers(material.tiles, kNumberCells);
    material.scores = dealScores(material.tiles);
    const cv::Mat3b scan = readColor(std::filesystem::path(forms) / "model.jpg");
    constexpr double kToPageDpi = 0.5;
    cv::resize(scan, material.page, {}, kToPageDpi, kToPageDpi, cv::INTER_AREA);
    material.frame = frame;
    material.origin = joinedOrigin(frame, kScanDpi);
    return material;
}

std::string nameOf(BoxKind kind) {
    return kind == BoxKind::Single ? "single" : "double";
}

// The model paper is made as the operator makes it: from a scan of the blank form, framed, and drawn on.
Examination makeExamination(BoxKind kind, int boxes, const Material& material, const ScanFolder& folder) {
    Examination examination{formLayout(kind, boxes), {}, {}};
    examination.params.scoreBoxType = kind == BoxKind::Single ? QV_SCORE_BOX_SINGLE : QV_SCORE_BOX_DOUBLE;
    const std::string name = "model_" + nameOf(kind);
    const cv::Mat3b blank = composeSheet(material.page, material.origin, examination.layout, {});
    folder.keep(name + ".png", blank);
    const std::wstring scan = folder.write(name + ".jpg", scanSheet(blank, material.blackBelow));
    examination.model = makeModelPaper(readColor(lwNativePath(scan)), {material.frame},
                                       drawnObjects(examination.layout, material.drawnMargin), kHandsMode);
    cv::Mat3b joined = blank(cv::Rect(material.origin, blank.size() - cv::Size(material.origin))).clone();
    keepFound(folder, name, joined, examination.model);
    return examination;
}

// The first half of the sheets have single boxes, the others double ones.
int singleSheetsOf(int sheets) {
    return (sheets + 1) / 2;
}

// As many boxes a sheet as the scores need.
std::vector<SheetPlan> planSheets(const Material& material, const Examination& singles, const Examination& doubles) {
    const int sheets = static_cast<int>(material.numbers.size());
    const int singleSheets = singleSheetsOf(sheets);
    std::vector<SheetPlan> plans;
    for (int sheet = 0; sheet < sheets; ++sheet) {
        const bool single = sheet < singleSheets;
        const Examination& examination = single ? singles : doubles;
        const int place = single ? sheet : sheet - singleSheets;
        const int boxes = static_cast<int>(examination.layout.boxes.size());
        const int count = static_cast<int>(single ? material.scores.singles.size() : material.scores.doubles.size());
        SheetPlan& plan = plans.emplace_back(SheetPlan{&examination, sheet, {}});
        for (int score = place * boxes; score < std::min(count, (place + 1) * boxes); ++score)
            plan.scores.push_back(score);
    }
    return plans;
}

int boxesPerSheet(size_t scores, int sheets) {
    const int boxes = (static_cast<int>(scores) + sheets - 1) / std::max(1, sheets);
    if (boxes > maxBoxes())
        throw std::runtime_error("too many scores for the sheets: the tile sheet needs more columns of numbers");
    return boxes;
}

void describe(const Material& material, const std::vector<SheetPlan>& plans, const Examination& singles,
              const Examination& doubles) {
    const auto sheetsOf = [&](const Examination& examination) {
        return std::ranges::count(plans, &examination, &SheetPlan::examination);
    };
    fmt::print(
        "{} tiles in {} columns, every one both in a number and in a score\n"
        "  {} numbers of {} digits, the writers mixed, one a sheet\n"
        "  {} single scores, {} boxes on each of {} sheets\n"
        "  {} double scores of tens 1 to 9, {} boxes on each of the other {}\n",
        material.tiles.size(), material.tiles.size() / 10, material.numbers.size(), kNumberCells,
        material.scores.singles.size(), singles.layout.boxes.size(), sheetsOf(singles), material.scores.doubles.size(),
        doubles.layout.boxes.size(), sheetsOf(doubles));
}

Cut cutOf(const std::string& side) {
    static constexpr std::pair<std::string_view, Cut> kSides[] = {
        {"", Cut::None}, {"left", Cut::Left}, {"right", Cut::Right}, {"top", Cut::Top}, {"bottom", Cut::Bottom}};
    for (const auto& [name, cut] : kSides) {
        if (name == side)
            return cut;
    }
    throw std::invalid_argument("--cut takes left, right, top or bottom");
}

}  // namespace

bool measureHands(sheets::Options options) {
    const bool misreads = options.flag("--misreads");
    const std::string forms = options.text("--forms");
    const std::string frame = options.text("--frame");
    const std::string save = options.text("--save");
    const unsigned scoreMargin = options.number("--score-margin", kScoreMargin);
    const unsigned drawnMargin = options.number("--drawn-margin", kDrawnMargin);
    const Cut cut = cutOf(options.text("--cut"));
    const unsigned blackBelow = options.number("--one-bit", 0);
    if (blackBelow > UCHAR_MAX)
        throw std::invalid_argument("--one-bit takes a grey level up to 255");
    if (scoreMargin > static_cast<unsigned>(maxScoreMargin()))
        throw std::invalid_argument("--score-margin is at most " + std::to_string(maxScoreMargin()));
    if (drawnMargin > kMostDrawnMargin)
        throw std::invalid_argument("--drawn-margin is at most " + std::to_string(kMostDrawnMargin));
    const std::string tileSheet = options.rest(1).front();
    if (forms.empty() || frame.empty())
        throw std::invalid_argument("--forms and --frame are needed");
    if (! loadTrainedModels())
        throw std::runtime_error("cannot load the models");
    cv::setNumThreads(1);

    Material material = loadMaterial(tileSheet, forms, parseFrame(frame));
    material.scoreMargin = static_cast<int>(scoreMargin);
    material.drawnMargin = static_cast<int>(drawnMargin);
    material.cut = cut;
    material.blackBelow = static_cast<int>(blackBelow);
    const ScanFolder folder(save);
    const int sheets = static_cast<int>(material.numbers.size());
    const int singleSheets = singleSheetsOf(sheets);
    const Examination singles =
        makeExamination(BoxKind::Single, boxesPerSheet(material.scores.singles.size(), singleSheets), material, folder);
    const Examination doubles = makeExamination(
        BoxKind::Double, boxesPerSheet(material.scores.doubles.size(), sheets - singleSheets), material, folder);

    const std::vector<SheetPlan> plans = planSheets(material, singles, doubles);
    describe(material, plans, singles, doubles);
    HandReadings readings;
    for (const SheetPlan& plan : plans)
        readSheet(readings, plan, material, folder);
    const bool met = printFigures(readings);
    if (misreads)
        printMisreads(readings);
    return met;
}
