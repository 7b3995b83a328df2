#include "read_sheets/print_run_batches.h"

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <fstream>
#include <functional>
#include <optional>
#include <random>
#include <set>
#include <stdexcept>

#include "foundation/format.h"
#include "foundation/text.h"
#include "ocr/grids/axis.h"
#include "ocr/grids/rects.h"
#include "ocr/image_file.h"
#include "read_sheets/model_paper.h"
#include "sheets/sheets.h"

namespace {

constexpr double kMaxScaleChange = 0.03;
constexpr double kMaxTilt = 0.003;
constexpr int kJpegQuality = 90;
constexpr int kHiddenQuestions = 9;
constexpr int kMostHiddenPart = 3;  // a third of a smaller form's questions, so that some are left to read
constexpr int kHidingMargin = 4;    // pixels of the joined page image
constexpr double kFormDpi = 200;    // of the real forms' scans
constexpr double kFormDpiShare = kFormDpi / 100;  // of the joined page's resolution
constexpr int kDrawnMargin = 3;                   // pixels of the joined page image
const cv::Scalar kWhite = cv::Scalar::all(255);

// A later run of the same form: a little taller, a little in perspective.
const PrintRun kSecondRun{.scaleX = 1, .scaleY = 1.015, .tiltX = 0.002, .tiltY = 0.0015};

std::wstring saved(const cv::Mat& image, const std::filesystem::path& path) {
    cv::imwrite(path.string(), image, {cv::IMWRITE_JPEG_QUALITY, kJpegQuality});
    return lwFromNativePath(path.native());
}

std::vector<std::wstring> choiceAnswers(const QvPaperInfo& truth) {
    std::vector<std::wstring> answers;
    for (const QvQuestionInfo& question : truth.questions) {
        if (qvIsChoice(question.type))
            answers.push_back(question.answer);
    }
    return answers;
}

// From the joined page image of an unscaled, upright page into the scan.
struct PagePlace {
    cv::RotatedRect page;
    cv::Size joined;

    cv::Point2f toScan(cv::Point2f p) const {
        const double scale = page.size.width / joined.width;
        const double radians = page.angle * CV_PI / 180;
        const cv::Point2d d = (cv::Point2d(p) - cv::Point2d(joined) / 2) * scale;
        return page.center + cv::Point2f(cv::Point2d(d.x * std::cos(radians) - d.y * std::sin(radians),
                                                     d.x * std::sin(radians) + d.y * std::cos(radians)));
    }

    cv::Rect toScan(const cv::Rect& rect) const {
        const cv::Point2f a = toScan(cv::Point2f(rect.tl()));
        const cv::Point2f b = toScan(cv::Point2f(rect.br()));
        return {cv::Point(cvRound(std::min(a.x, b.x)), cvRound(std::min(a.y, b.y))),
                cv::Point(cvRound(std::max(a.x, b.x)), cvRound(std::max(a.y, b.y)))};
    }
};

int hiddenOf(std::size_t questions) {
    return std::min(kHiddenQuestions, static_cast<int>(questions / kMostHiddenPart));
}

void hideFirstQuestions(cv::Mat& scan, const std::vector<QvQuestionInfo>& questions, const PagePlace& place) {
    const cv::Point margin(kHidingMargin, kHidingMargin);
    for (int i = 0; i < hiddenOf(questions.size()); ++i) {
        const cv::Rect& pos = questions[i].pos.front();
        cv::rectangle(scan, place.toScan({pos.tl() - margin, pos.br() + margin}), kWhite, cv::FILLED);
    }
}

// A grid of another pitch in the same frame: the area shrunk to `share` of its length along `axis` and repeated along
// it from its start, the last copy cut off at the area's end, so that more rows or options fit in.
void repitch(cv::Mat& scan, const cv::Rect& area, QvAxis axis, double share) {
    const cv::Rect inside = area & cv::Rect({}, scan.size());
    const bool alongX = axis == QvAxis::X;
    const int length = alongX ? inside.width : inside.height;
    const auto shrunkLength = static_cast<int>(length * share);
    if (shrunkLength <= 0)
        return;
    cv::Mat shrunk;
    cv::resize(scan(inside), shrunk,
               alongX ? cv::Size(shrunkLength, inside.height) : cv::Size(inside.width, shrunkLength), 0, 0,
               cv::INTER_AREA);
    for (int start = 0; start < length; start += shrunkLength) {
        const int copied = std::min(shrunkLength, length - start);
        const cv::Rect from(cv::Point(), qvAlong(axis, copied, alongX ? inside.height : inside.width));
        shrunk(from).copyTo(scan(from + inside.tl() + cv::Point(qvAlong(axis, start, 0))));
    }
}

// How the model paper's questions come to be: from the generator, or drawn on its blank form as an operator draws
// them, a question at a time or a whole column of rows in one area.
enum class Drawing { None, EachQuestion, EachColumn };

// A generated form's choices, and those of two foreign forms under the same header: a grid of another pitch and
// another kind of grid.
struct GeneratedForm {
    const char* name;
    sheets::Section own;
    sheets::Section otherPitch;
    sheets::Section otherKind;
    Drawing drawing = Drawing::None;
    bool thinHeader = false;             // shared by the foreign forms, whose header is the same
    sheets::Ink print = sheets::kPrint;  // so is the colour of the print
    sheets::Format format = sheets::Format::A4;
    std::vector<sheets::Section> more = {};  // after the first, on the form and on the foreign forms alike
};

constexpr int kCircle = 16;       // pixels across at 100 dpi
constexpr int kSmallCircle = 12;  // the smallest that other schools print
constexpr int kMiddleCircle = 20;
constexpr int kLargeCircle = 24;  // the largest

// Print that is as dark as pencil in grey, print so pale that the pencil is much the darker, and paler still.
constexpr sheets::Ink kRedPrint{.blue = 60, .green = 60, .red = 200};
constexpr sheets::Ink kPalePrint{.blue = 150, .green = 150, .red = 240};
constexpr sheets::Ink kFaintPrint{.blue = 185, .green = 185, .red = 250};

constexpr int kOvalHeight = 12;  // pixels, of options half as wide again
constexpr double kOval = 1.5;

constexpr int kLongColumn = 50;     // rows, as some schools print them down the whole page
constexpr int kShorterColumn = 40;  // of another form under the same header, at the same pitch

using sheets::Kind;
const GeneratedForm kGeneratedForms[] = {
    {"columns", {Kind::ChoiceColumns, 85, 5}, {Kind::ChoiceColumns, 85, 4}, {Kind::ChoiceRows, 60, 4}},
    {"rows", {Kind::ChoiceRows, 60, 4}, {Kind::ChoiceRows, 60, 5}, {Kind::ChoiceColumns, 85, 4}},
    {"circles",
     {Kind::ChoiceRows, 40, 4, false, kCircle},
     {Kind::ChoiceRows, 40, 5, false, kCircle},
     {Kind::ChoiceColumns, 40, 4, false, kCircle},
     Drawing::EachQuestion},
    {"small circles",
     {Kind::ChoiceColumns, 60, 5, false, kSmallCircle},
     {Kind::ChoiceColumns, 60, 4, false, kSmallCircle},
     {Kind::ChoiceRows, 60, 5, false, kSmallCircle},
     Drawing::EachQuestion},
    {"dense",
     {Kind::ChoiceRows, 120, 4, false, kSmallCircle},
     {Kind::ChoiceRows, 120, 5, false, kSmallCircle},
     {Kind::ChoiceColumns, 120, 4, false, kSmallCircle},
     Drawing::EachQuestion},
    {"large circles",
     {Kind::ChoiceRows, 30, 5, false, kLargeCircle},
     {Kind::ChoiceRows, 30, 4, false, kLargeCircle},
     {Kind::ChoiceColumns, 30, 5, false, kLargeCircle},
     Drawing::EachQuestion},
    {"circle columns",
     {Kind::ChoiceColumns, 40, 4, false, kMiddleCircle},
     {Kind::ChoiceColumns, 40, 5, false, kMiddleCircle},
     {Kind::ChoiceRows, 40, 4, false, kMiddleCircle},
     Drawing::EachQuestion},
    {"small circle columns",
     {Kind::ChoiceColumns, 40, 4, false, kCircle},
     {Kind::ChoiceColumns, 40, 5, false, kCircle},
     {Kind::ChoiceRows, 40, 4, false, kCircle},
     Drawing::EachQuestion},
    {"few",
     {Kind::ChoiceRows, 3, 4, false, kLargeCircle},
     {Kind::ChoiceRows, 3, 5, false, kLargeCircle},
     {Kind::ChoiceColumns, 3, 4, false, kLargeCircle},
     Drawing::EachQuestion},
    {"long columns",
     {Kind::ChoiceRows, 4 * kLongColumn, 4, false, kSmallCircle, kLongColumn},
     {Kind::ChoiceRows, 4 * kLongColumn, 4, false, kSmallCircle, kShorterColumn},
     {Kind::ChoiceColumns, 120, 4, false, kSmallCircle},
     Drawing::EachColumn,
     true},
    {"empty circles",
     {Kind::ChoiceColumns, 40, 4, false, kMiddleCircle, 5, sheets::Letters::None},
     {Kind::ChoiceColumns, 40, 5, false, kMiddleCircle, 5, sheets::Letters::None},
     {Kind::ChoiceRows, 40, 4, false, kMiddleCircle, 5, sheets::Letters::None},
     Drawing::EachQuestion},
    {"empty small circles",
     {Kind::ChoiceRows, 60, 5, false, kSmallCircle, 5, sheets::Letters::None},
     {Kind::ChoiceRows, 60, 4, false, kSmallCircle, 5, sheets::Letters::None},
     {Kind::ChoiceColumns, 60, 5, false, kSmallCircle, 5, sheets::Letters::None},
     Drawing::EachQuestion},
    {"ovals",
     {Kind::ChoiceRows, 60, 5, false, kOvalHeight, 5, sheets::Letters::Inside, false, kOval},
     {Kind::ChoiceRows, 60, 4, false, kOvalHeight, 5, sheets::Letters::Inside, false, kOval},
     {Kind::ChoiceColumns, 60, 5, false, kOvalHeight, 5, sheets::Letters::Inside, false, kOval},
     Drawing::EachQuestion},
    {"empty ovals",
     {Kind::ChoiceColumns, 40, 4, false, kOvalHeight, 5, sheets::Letters::None, false, kOval},
     {Kind::ChoiceColumns, 40, 5, false, kOvalHeight, 5, sheets::Letters::None, false, kOval},
     {Kind::ChoiceRows, 40, 4, false, kOvalHeight, 5, sheets::Letters::None, false, kOval},
     Drawing::EachQuestion},
    {"letters before",
     {Kind::ChoiceRows, 60, 4, false, kCircle, 5, sheets::Letters::Before},
     {Kind::ChoiceRows, 60, 5, false, kCircle, 5, sheets::Letters::Before},
     {Kind::ChoiceColumns, 60, 4, false, kCircle, 5, sheets::Letters::Before},
     Drawing::EachQuestion},
    {"shaded rows",
     {Kind::ChoiceRows, 60, 4, false, kCircle, 5, sheets::Letters::Inside, true},
     {Kind::ChoiceRows, 60, 5, false, kCircle, 5, sheets::Letters::Inside, true},
     {Kind::ChoiceColumns, 60, 4, false, kCircle},
     Drawing::EachQuestion},
    {"two pages",
     {Kind::ChoiceRows, 200, 4, false, kCircle},
     {Kind::ChoiceRows, 200, 5, false, kCircle},
     {Kind::ChoiceColumns, 100, 4, false, kCircle},
     Drawing::EachQuestion,
     false,
     sheets::kPrint,
     sheets::Format::A3},
    {"frameless",
     {Kind::ChoiceRows, 60, 4, false, kCircle, 5, sheets::Letters::Inside, false, 1, false},
     {Kind::ChoiceRows, 60, 5, false, kCircle, 5, sheets::Letters::Inside, false, 1, false},
     {Kind::ChoiceColumns, 60, 4, false, kCircle, 5, sheets::Letters::Inside, false, 1, false},
     Drawing::EachQuestion},
    {"mixed",
     {Kind::ChoiceRows, 30, 4, false, kCircle},
     {Kind::ChoiceRows, 30, 5, false, kCircle},
     {Kind::ChoiceColumns, 30, 4, false, kCircle},
     Drawing::EachQuestion,
     false,
     sheets::kPrint,
     sheets::Format::A4,
     {{Kind::ChoiceRows, 10, 5, true, kCircle}, {Kind::ChoiceRows, 10, 2, false, kCircle}}},
    {"red circles",
     {Kind::ChoiceRows, 40, 4, false, kCircle},
     {Kind::ChoiceRows, 40, 5, false, kCircle},
     {Kind::ChoiceColumns, 40, 4, false, kCircle},
     Drawing::EachQuestion,
     false,
     kRedPrint},
    {"pale circle columns",
     {Kind::ChoiceColumns, 40, 4, false, kCircle},
     {Kind::ChoiceColumns, 40, 5, false, kCircle},
     {Kind::ChoiceRows, 40, 4, false, kCircle},
     Drawing::EachQuestion,
     false,
     kPalePrint},
    {"faint circles",
     {Kind::ChoiceRows, 40, 4, false, kCircle},
     {Kind::ChoiceRows, 40, 5, false, kCircle},
     {Kind::ChoiceColumns, 40, 4, false, kCircle},
     Drawing::EachQuestion,
     false,
     kFaintPrint},
};

const GeneratedForm& generatedForm(const std::string& name) {
    for (const GeneratedForm& form : kGeneratedForms) {
        if (form.name == name)
            return form;
    }
    throw std::invalid_argument("no generated form " + name);
}

sheets::Design formDesign(const sheets::Section& section, const GeneratedForm& form) {
    sheets::Design design{.printedNumber = {}, .identity = sheets::Identity::None};
    design.thinHeader = form.thinHeader;
    design.print = form.print;
    design.format = form.format;
    design.sections = {section};
    design.sections.insert(design.sections.end(), form.more.begin(), form.more.end());
    design.locatingMarks = false;
    design.heavyFrames = false;
    return design;
}

// Of the pupil whose sheet is the model paper where the form has none left blank; the first of the batch.
constexpr int kModelsPupil = 1;

// The form the model paper is made of: blank, or filled in by a pupil of the batch, as an operator who has no blank
// form left takes one of the sheets.
sheets::Sheet modelSheet(const sheets::Design& design, bool filledIn) {
    sheets::Answers answers;
    if (filledIn) {
        answers = sheets::randomAnswers(design, kModelsPupil);
        answers.sloppy = false;
    }
    return sheets::make(design, answers, {.dpi = 200});
}

// The operator frames every page of a form, front first.
std::vector<cv::RotatedRect> framesOf(const QvPaperInfo& truth) {
    std::vector<cv::RotatedRect> frames;
    for (const QvPageLocation& page : truth.pages)
        frames.push_back(page.position);
    return frames;
}

QvPaperInfo generatedModel(const sheets::Design& design) {
    const sheets::Sheet blank = sheets::make(design, {}, {.dpi = 200});
    QvPaperInfo model = makeModelPaper(blank.image, framesOf(blank.truth), {}, design.mode());
    model.questions = blank.truth.questions;
    return model;
}

// The questions drawn on the blank form as the operator draws them, a little wider than their printing: each alone, or
// each column of a box as one area of as many rows.
std::vector<DrawnObject> drawnQuestions(const sheets::Design& design, const QvPaperInfo& truth, Drawing drawing,
                                        const cv::Vec4i& out) {
    const sheets::Section& section = design.sections.front();
    const auto sameArea = [&](const QvQuestionInfo& area, const QvQuestionInfo& next) {
        return drawing == Drawing::EachColumn && next.pos.front().x == area.pos.front().x &&
               next.pos.front().y > area.pos.front().y;
    };
    std::vector<DrawnObject> objects;
    for (std::size_t i = 0; i < truth.questions.size();) {
        const QvQuestionInfo& question = truth.questions[i];
        cv::Rect area = question.pos.front();
        int rows = 1;
        for (; i + rows < truth.questions.size() && sameArea(question, truth.questions[i + rows]); ++rows)
            area |= truth.questions[i + rows].pos.front();
        DrawnObject& object = objects.emplace_back();
        object.rect = movedOut(qvGrowRect(area, kDrawnMargin), out);
        object.info.type =
            question.type == QV_QUESTION_MULTIPLE_CHOICE ? QV_OBJECT_MULTIPLE_CHOICE : QV_OBJECT_SINGLE_CHOICE;
        object.info.horizontal = question.itemPos.size() < 2 ? section.kind == sheets::Kind::ChoiceRows
                                                             : question.itemPos[1].x != question.itemPos[0].x;
        object.info.number = rows;
        object.info.itemTexts = question.itemText;
        object.info.itemNumber = static_cast<int>(question.itemText.size());
        i += rows;
    }
    return objects;
}

// The model paper as the operator makes it, or why it cannot be made so; the answers' truth then stands in for it.
QvPaperInfo drawnModel(const sheets::Design& design, Drawing how, const ModelDrawing& as, std::wstring& drawing) {
    const sheets::Sheet form = modelSheet(design, as.filledIn);
    const wchar_t* which = as.filledIn ? L"the first pupil's sheet" : L"the blank form";
    try {
        QvPaperInfo model = makeModelPaper(form.image, framesOf(form.truth),
                                           drawnQuestions(design, form.truth, how, as.out), design.mode());
        drawing = qvFormatWstring(L"drawn on %ls, %zu questions found", which, model.questions.size());
        return model;
    } catch (const std::runtime_error& error) {
        drawing = qvFormatWstring(L"cannot be drawn on %ls (", which) + lwUtf8ToWstring(error.what()) +
                  L"); the generator's truth stands in";
        return generatedModel(design);
    }
}

}  // namespace

QvPaperInfo realModel(const std::filesystem::path& forms, const cv::RotatedRect& frame,
                      const std::vector<DrawnObject>& drawn) {
    return makeModelPaper(qvReadImageColor(forms / "model.jpg"), {frame}, drawn, QV_MARKING_MODE_TRACELESS);
}

std::vector<std::wstring> readAnswers(const std::filesystem::path& path) {
    std::ifstream file(path);
    std::vector<std::wstring> answers;
    for (std::string line; std::getline(file, line);) {
        std::erase_if(line, [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; });
        answers.push_back(lwUtf8ToWstring(line));
    }
    while (! answers.empty() && answers.back().empty())
        answers.pop_back();
    return answers;
}

cv::Rect movedOut(const cv::Rect& rect, const cv::Vec4i& out) {
    return {rect.tl() - cv::Point(out[0], out[1]), rect.br() + cv::Point(out[2], out[3])};
}

PrintRun PrintRun::random(unsigned seed) {
    std::mt19937 dice(seed);
    std::uniform_real_distribution<double> scale(1 - kMaxScaleChange, 1 + kMaxScaleChange);
    std::uniform_real_distribution<double> tilt(-kMaxTilt, kMaxTilt);
    return {scale(dice), scale(dice), tilt(dice), tilt(dice)};
}

std::wstring PrintRun::text() const {
    return qvFormatWstring(L"run %.3f x %.3f, tilt %.4f %.4f", scaleX, scaleY, tiltX, tiltY);
}

cv::Mat printedAgain(const cv::Mat& scan, const PrintRun& run) {
    return sheets::printedAgain(scan, {run.scaleX, run.scaleY}, {run.tiltX, run.tiltY});
}

// The pupils' sheets are numbered from 1: the first is of the model's own print run, the second of the run taller
// than the model's, the third has its first rows hidden, the rest are of random runs.
constexpr int kModelsRunPupil = 1;
constexpr int kTallerRunPupil = 2;
constexpr int kHiddenRowsPupil = 3;
// Of the foreign pages' answers and scans.
constexpr unsigned kOtherPitchSeed = 7;
constexpr unsigned kOtherKindSeed = 8;
constexpr unsigned kOtherFormSeed = 9;

PrintRun runOfPupil(int seed) {
    if (seed == kModelsRunPupil)
        return {};
    return seed == kTallerRunPupil ? kSecondRun : PrintRun::random(seed);
}

TrueSheet pupilsSheet(const sheets::Design& design, const QvPaperInfo& model, int seed,
                      const std::filesystem::path& file) {
    sheets::Answers answers = sheets::randomAnswers(design, seed);
    answers.sloppy = false;
    const sheets::Sheet sheet = sheets::make(design, answers, sheets::batchScanner(seed));
    const PrintRun run = runOfPupil(seed);
    std::wstring what = run.text();
    std::vector<std::wstring> truth = choiceAnswers(sheet.truth);
    // The rows are hidden where they lie on the sheet as printed, so before the print run moves them: hidden where
    // the model's print would put them, the end of a row that the run moved out from under the paper still shows.
    cv::Mat scan = sheet.image;
    if (seed == kHiddenRowsPupil) {
        scan = sheet.image.clone();
        hideFirstQuestions(scan, model.questions,
                           {sheet.truth.pages[0].position, {sheets::kPageWidth, sheets::kPageHeight}});
        what += L", first rows hidden";
        for (int i = 0; i < hiddenOf(model.questions.size()) && i < std::ssize(truth); ++i)
            truth[i].clear();
    }
    return {saved(printedAgain(scan, run), file), truth, false, what};
}

TrueSheet foreignSheet(const sheets::Design& design, unsigned seed, const std::filesystem::path& file,
                       const wchar_t* what) {
    return {saved(sheets::make(design, sheets::randomAnswers(design, seed), sheets::batchScanner(seed)).image, file),
            {},
            true,
            what};
}

PrintRunBatch generatedBatch(const std::string& name, const std::filesystem::path& folder, int pupils,
                             const ModelDrawing& drawing) {
    std::filesystem::create_directories(folder);
    const GeneratedForm& form = generatedForm(name);
    const sheets::Design design = formDesign(form.own, form);
    PrintRunBatch batch{name, {}, {}};
    batch.model = form.drawing == Drawing::None ? generatedModel(design)
                                                : drawnModel(design, form.drawing, drawing, batch.drawing);
    std::string stem = name;
    std::ranges::replace(stem, ' ', '_');
    const auto file = [&](const std::string& what) { return folder / (stem + "_" + what + ".jpg"); };
    for (int seed = 1; seed <= pupils; ++seed)
        batch.sheets.push_back(pupilsSheet(design, batch.model, seed, file(qvFormatString("%02d", seed))));
    const sheets::Sheet own = sheets::make(design, {}, sheets::batchScanner(kModelsRunPupil));
    batch.sheets.push_back({saved(cv::Mat(own.image.size(), CV_8UC3, kWhite), file("blank")), {}, true, L"blank"});
    batch.sheets.push_back(foreignSheet(formDesign(form.otherPitch, form), kOtherPitchSeed, file("other"),
                                        L"same header, grid of another pitch"));
    batch.sheets.push_back(foreignSheet(formDesign(form.otherKind, form), kOtherKindSeed, file("turned"),
                                        L"same header, another kind of grid"));
    return batch;
}

namespace {

PagePlace realPlace(const cv::RotatedRect& frame) {
    return {frame, cv::Size(cvRound(frame.size.width / kFormDpiShare), cvRound(frame.size.height / kFormDpiShare))};
}

// The real sheet 1 with its first rows under white paper, and its answers that are left.
struct RowsHidden {
    cv::Mat scan;
    std::vector<std::wstring> truth;
};

RowsHidden firstRowsHidden(const std::filesystem::path& forms, const QvPaperInfo& model, const PagePlace& place) {
    RowsHidden hidden{qvReadImageColor(forms / "sheet1.jpg"), readAnswers(forms / "sheet1.txt")};
    hideFirstQuestions(hidden.scan, model.questions, place);
    for (int i = 0; i < hiddenOf(model.questions.size()) && i < std::ssize(hidden.truth); ++i)
        hidden.truth[i].clear();
    return hidden;
}

// Pages of another form under the same frame: a real sheet whose drawn areas hold a grid of another pitch. Twice the
// rows puts every other row where the model has one; four fifths of the pitch comes closer to the form's own.
struct OtherGrid {
    const char* sheet;
    QvAxis axis;
    double share;
    const char* stem;
    const wchar_t* what;
};
constexpr std::array kOtherGrids{
    OtherGrid{"sheet2", QvAxis::Y, 0.5, "squeezed", L"same frame, twice the rows"},
    OtherGrid{"sheet3", QvAxis::Y, 0.8, "rows_closer", L"same frame, rows at four fifths of the pitch"},
    OtherGrid{"sheet1", QvAxis::X, 0.8, "options_closer", L"same frame, options at four fifths of the pitch"},
};

struct OtherGridPage {
    cv::Mat scan;
    const OtherGrid& grid;
};

std::vector<OtherGridPage> otherGridPages(const std::filesystem::path& forms, const std::vector<DrawnObject>& drawn,
                                          const PagePlace& place) {
    std::vector<OtherGridPage> pages;
    for (const OtherGrid& grid : kOtherGrids) {
        cv::Mat scan = qvReadImageColor(forms / (std::string(grid.sheet) + ".jpg"));
        for (const DrawnObject& object : drawn)
            repitch(scan, place.toScan(object.rect), grid.axis, grid.share);
        pages.push_back({scan, grid});
    }
    return pages;
}

}  // namespace

PrintRunBatch realBatch(const std::filesystem::path& forms, const cv::RotatedRect& frame,
                        const std::filesystem::path& folder, int runsPerSheet) {
    std::filesystem::create_directories(folder);
    const std::vector<DrawnObject> drawn = loadDrawnObjects(forms / "draw.json");
    PrintRunBatch batch{"real", realModel(forms, frame, drawn), {}};
    const PagePlace place = realPlace(frame);
    unsigned seed = 100;
    for (const std::string stem : {"model", "sheet1", "sheet2", "sheet3"}) {
        const cv::Mat scan = qvReadImageColor(forms / (stem + ".jpg"));
        const std::vector<std::wstring> truth = readAnswers(forms / (stem + ".txt"));
        batch.sheets.push_back({lwFromNativePath((forms / (stem + ".jpg")).native()), truth, false, L"as scanned"});
        for (int run = 0; run < runsPerSheet; ++run) {
            const PrintRun printRun = run == 0 ? kSecondRun : PrintRun::random(seed++);
            const std::string name = qvFormatString("%s_run%d.jpg", stem.c_str(), run);
            batch.sheets.push_back({saved(printedAgain(scan, printRun), folder / name), truth, false, printRun.text()});
        }
    }
    const RowsHidden hidden = firstRowsHidden(forms, batch.model, place);
    batch.sheets.push_back({saved(hidden.scan, folder / "hidden.jpg"), hidden.truth, false, L"first rows hidden"});
    const std::vector<OtherGridPage> otherGrids = otherGridPages(forms, drawn, place);
    for (const auto& [scan, grid] : otherGrids)
        batch.sheets.push_back({saved(scan, folder / (std::string(grid.stem) + ".jpg")), {}, true, grid.what});
    batch.sheets.push_back(
        {saved(cv::Mat(otherGrids.front().scan.size(), CV_8UC3, kWhite), folder / "blank.jpg"), {}, true, L"blank"});
    const GeneratedForm& another = generatedForm("columns");
    batch.sheets.push_back(
        foreignSheet(formDesign(another.own, another), kOtherFormSeed, folder / "another_form.jpg", L"another form"));
    return batch;
}

PrintRunBatch turnedBatch(const std::filesystem::path& forms, const cv::RotatedRect& frame,
                          const std::filesystem::path& folder, int dpi) {
    std::filesystem::create_directories(folder);
    const std::string name = dpi == kFormDpi ? "real turned" : qvFormatString("real turned, %d dpi", dpi);
    PrintRunBatch batch{name, realModel(forms, frame, loadDrawnObjects(forms / "draw.json")), {}};
    const struct {
        const char* name;
        double degrees;
        cv::Point2d shift;
        double scale;
    } ways[] = {{"as", 0, {}, 1},           {"upside", 180, {}, 1},       {"left", 1.5, {}, 1},
                {"right", -1.5, {}, 1},     {"far_left", 5, {}, 1},       {"far_right", -5, {}, 1},
                {"farther_left", 7, {}, 1}, {"farther_right", -8, {}, 1}, {"shifted", 0, {20, 20}, 1},
                {"scaled", 0, {}, 1.02}};
    const double resize = dpi / kFormDpi;
    const std::string prefix = dpi == kFormDpi ? "" : qvFormatString("%d_dpi_", dpi);
    for (const std::string stem : {"sheet1", "sheet2", "sheet3"}) {
        const cv::Mat scan = qvReadImageColor(forms / (stem + ".jpg"));
        const std::vector<std::wstring> truth = readAnswers(forms / (stem + ".txt"));
        for (const auto& way : ways) {
            const cv::Point2d middle(scan.cols / 2.0, scan.rows / 2.0);
            cv::Mat turn = cv::getRotationMatrix2D(middle, way.degrees, way.scale);
            turn.at<double>(0, 2) += way.shift.x;
            turn.at<double>(1, 2) += way.shift.y;
            cv::Mat moved;
            cv::warpAffine(scan, moved, turn, scan.size(), cv::INTER_LINEAR, cv::BORDER_CONSTANT, kWhite);
            if (resize != 1)
                cv::resize(moved, moved, {}, resize, resize, resize < 1 ? cv::INTER_AREA : cv::INTER_CUBIC);
            cv::Mat grey;
            cv::cvtColor(moved, grey, cv::COLOR_BGR2GRAY);
            const std::wstring what = lwUtf8ToWstring(way.name);
            const std::string file = prefix + stem + "_" + way.name;
            batch.sheets.push_back({saved(moved, folder / (file + ".jpg")), truth, false, what, dpi});
            batch.sheets.push_back({saved(grey, folder / (file + "_grey.jpg")), truth, false, what + L", grey", dpi});
        }
    }
    return batch;
}

namespace {

// Grey levels that a 1-bit mode makes black: most scanners, and one set light, which keeps a pixel black only where
// ink covers most of it, so that print a pixel wide breaks up.
constexpr double kInkBelow = 160;
constexpr double kLightInkBelow = 120;
// Paper of grey 242 where white is 255: the real sheets' paper is white, and dithered it stays white.
constexpr double kTintedPaper = 0.95;

// How a school's scanner may be set instead of at 200 dpi in grey.
struct ScanSetting {
    const char* name;
    int dpi;
    bool oneBit;  // black and white only, as a scanner's 1-bit mode saves it
    double inkBelow = kInkBelow;
    bool dithered = false;  // grey spread into dots, as some 1-bit modes keep pencil shading and pink ink
    double paper = 1;       // the share of light that the paper gives back, where it is not white
};
constexpr ScanSetting kScanSettings[] = {
    {"100 dpi", 100, false},
    {"150 dpi", 150, false},
    {"300 dpi", 300, false},
    {"1-bit", 200, true},
    {"1-bit 100 dpi", 100, true},
    {"1-bit 150 dpi", 150, true},
    {"1-bit 300 dpi", 300, true},
    {"1-bit 100 dpi light", 100, true, kLightInkBelow},
    {"1-bit dithered", 200, true, kInkBelow, true},
    {"1-bit dithered 100 dpi", 100, true, kInkBelow, true},
    {"1-bit dithered 300 dpi", 300, true, kInkBelow, true},
    {"1-bit dithered, tinted paper", 200, true, kInkBelow, true, kTintedPaper},
    {"1-bit dithered 100 dpi, tinted paper", 100, true, kInkBelow, true, kTintedPaper}};

TrueSheet rescanned(const cv::Mat& scan, const ScanSetting& setting, const std::filesystem::path& stem,
                    std::vector<std::wstring> truth, std::wstring what) {
    const double scale = setting.dpi / kFormDpi;
    cv::Mat grey;
    cv::cvtColor(scan, grey, cv::COLOR_BGR2GRAY);
    cv::resize(grey, grey, {}, scale, scale, scale < 1 ? cv::INTER_AREA : cv::INTER_CUBIC);
    std::filesystem::path file = stem;
    grey.convertTo(grey, -1, setting.paper);
    if (setting.oneBit) {
        if (setting.dithered)
            grey = sheets::dithered(grey);
        else
            cv::threshold(grey, grey, setting.inkBelow, 255, cv::THRESH_BINARY);  // NOLINT(readability-magic-numbers)
        file += ".png";
        cv::imwrite(file.string(), grey, {cv::IMWRITE_PNG_BILEVEL, 1});
    } else {
        file += ".jpg";
        cv::imwrite(file.string(), grey, {cv::IMWRITE_JPEG_QUALITY, kJpegQuality});
    }
    return {lwFromNativePath(file.native()), std::move(truth), false, std::move(what), setting.dpi};
}

// What its files begin with.
std::string fileNameOf(const ScanSetting& setting) {
    std::string name = setting.name;
    std::erase(name, ',');
    std::ranges::replace(name, ' ', '_');
    return name;
}

}  // namespace

std::vector<PrintRunBatch> resolutionBatches(const std::filesystem::path& forms, const cv::RotatedRect& frame,
                                             const std::filesystem::path& folder, int runsPerSheet) {
    std::filesystem::create_directories(folder);
    const std::vector<DrawnObject> drawn = loadDrawnObjects(forms / "draw.json");
    const QvPaperInfo model = realModel(forms, frame, drawn);
    const PagePlace place = realPlace(frame);
    const RowsHidden hidden = firstRowsHidden(forms, model, place);
    const std::vector<OtherGridPage> otherGrids = otherGridPages(forms, drawn, place);
    std::vector<PrintRunBatch> batches;
    for (const ScanSetting& setting : kScanSettings) {
        PrintRunBatch& batch = batches.emplace_back(PrintRunBatch{std::string("real, ") + setting.name, model, {}});
        const std::string prefix = fileNameOf(setting);
        unsigned seed = 100;
        for (const std::string stem : {"sheet1", "sheet2", "sheet3"}) {
            const cv::Mat scan = qvReadImageColor(forms / (stem + ".jpg"));
            const std::vector<std::wstring> truth = readAnswers(forms / (stem + ".txt"));
            batch.sheets.push_back(rescanned(
                scan, setting, folder / qvFormatString("%s_%s", prefix.c_str(), stem.c_str()), truth, L"as scanned"));
            for (int run = 0; run < runsPerSheet; ++run) {
                const PrintRun printRun = run == 0 ? kSecondRun : PrintRun::random(seed++);
                batch.sheets.push_back(rescanned(
                    printedAgain(scan, printRun), setting,
                    folder / qvFormatString("%s_%s_run%d", prefix.c_str(), stem.c_str(), run), truth, printRun.text()));
            }
        }
        batch.sheets.push_back(
            rescanned(hidden.scan, setting, folder / (prefix + "_hidden"), hidden.truth, L"first rows hidden"));
        const auto addForeign = [&](const cv::Mat& page, const std::string& stem, const wchar_t* what) {
            TrueSheet foreign = rescanned(page, setting, folder / (prefix + "_" + stem), {}, what);
            foreign.foreign = true;
            batch.sheets.push_back(foreign);
        };
        for (const auto& [scan, grid] : otherGrids)
            addForeign(scan, grid.stem, grid.what);
        addForeign(cv::Mat(otherGrids.front().scan.size(), CV_8UC3, kWhite), "blank", L"blank");
    }
    return batches;
}

std::vector<PrintRunBatch> rescannedBatches(const PrintRunBatch& batch, const std::filesystem::path& folder) {
    std::filesystem::create_directories(folder);
    std::vector<PrintRunBatch> batches;
    for (const ScanSetting& setting : kScanSettings) {
        if (setting.dpi > kFormDpi)
            continue;  // finer than the generator draws
        PrintRunBatch& rescannedBatch =
            batches.emplace_back(PrintRunBatch{batch.name + ", " + setting.name, batch.model, {}, batch.drawing});
        const std::string prefix = fileNameOf(setting);
        for (const TrueSheet& sheet : batch.sheets) {
            const std::filesystem::path file(lwNativePath(sheet.file));
            const std::filesystem::path stem = folder / (prefix + "_" + file.stem().string());
            TrueSheet& again = rescannedBatch.sheets.emplace_back(
                rescanned(qvReadImageColor(file), setting, stem, sheet.answers, sheet.what));
            again.foreign = sheet.foreign;
        }
    }
    return batches;
}

namespace {

// A scanner's faults on sheets that the model reads otherwise. Dust on the glass draws a line down every sheet, black
// or, from a worn sensor, grey; a scan out of focus, or smoothed, spreads its print. Pixels of the 200 dpi scan.
constexpr int kStreakWidth = 2;
constexpr double kBlackStreak = 0.1;  // of the grey level under it
constexpr double kGreyStreak = 0.75;
constexpr double kSoftBlur = 2;  // standard deviation, a pixel of the joined page
constexpr int kLowDpi = 100;

// Down the scan where it crosses each drawn column of questions: through their second option, and just after their
// last, where another form would have one more.
std::vector<int> streakColumns(const std::vector<DrawnObject>& drawn, const PagePlace& place) {
    std::set<int> columns;
    for (const DrawnObject& object : drawn) {
        if (! object.info.horizontal || object.info.itemNumber < 2)
            continue;
        const double pitch = static_cast<double>(object.rect.width) / object.info.itemNumber;
        const cv::Point2f middle(0, static_cast<float>(object.rect.y + object.rect.height / 2.0));
        for (const double x : {object.rect.x + 1.5 * pitch, object.rect.br().x + pitch / 2})
            columns.insert(cvRound(place.toScan(middle + cv::Point2f(static_cast<float>(x), 0)).x));
    }
    return {columns.begin(), columns.end()};
}

cv::Mat streaked(const cv::Mat& scan, const std::vector<int>& columns, double darkness) {
    cv::Mat lined = scan.clone();
    for (const int x : columns) {
        if (x < 0 || x + kStreakWidth > lined.cols)
            continue;
        cv::Mat column = lined.colRange(x, x + kStreakWidth);
        column.convertTo(column, -1, darkness);
    }
    return lined;
}

// A sheet folded before it was scanned: a band of shadow a few millimetres wide along the fold, down the page through
// the options at `x` or across it at `y` of the scan, whichever is given, crossing the middle of the scan there and
// `slope` pixels sideways for each along, as a fold made by hand may lie.
constexpr double kFoldShadow = 0.35;  // of the grey level at the fold
constexpr double kFoldSpread = 12;    // pixels of the scan, as a standard deviation
// Of hand folds, by turns: up to two degrees askew either way.
constexpr std::array kFoldSlopes{0.012, -0.02, 0.035, -0.008, 0.025, -0.03};

// A copy of a colour scan with each pixel scaled by `shadeAt(row, column)`, as convertTo scales a pixel: in single
// precision, rounded to the nearest.
template <typename ShadeAt>
cv::Mat shaded(const cv::Mat& scan, ShadeAt shadeAt) {
    CV_Assert(scan.type() == CV_8UC3);
    cv::Mat shaded = scan.clone();
    for (int row = 0; row < shaded.rows; ++row) {
        auto* pixels = shaded.ptr<cv::Vec3b>(row);
        for (int column = 0; column < shaded.cols; ++column) {
            const float shade = shadeAt(row, column);
            for (int channel = 0; channel < cv::Vec3b::channels; ++channel) {
                uchar& level = pixels[column][channel];
                level = cv::saturate_cast<uchar>(static_cast<float>(level) * shade);
            }
        }
    }
    return shaded;
}

cv::Mat folded(const cv::Mat& scan, std::optional<int> x, std::optional<int> y, double slope = 0) {
    const cv::Point2d middle(x ? *x : scan.cols / 2.0, y ? *y : scan.rows / 2.0);
    return shaded(scan, [&](int row, int column) {
        const double apart =
            x ? column - (middle.x + slope * (row - middle.y)) : row - (middle.y + slope * (column - middle.x));
        return static_cast<float>(1 - kFoldShadow * std::exp(-std::pow(apart / kFoldSpread, 2)));
    });
}

// A sheet printed on both sides, scanned on a glass without a white backing or on thin paper: its back shows through
// as a mirror image of its print and marks, softened by the paper, at `darkness` of its own darkness.
constexpr double kThroughPaperBlur = 1.5;  // pixels of the scan, as a standard deviation

cv::Mat showingThrough(const cv::Mat& scan, const cv::Mat& back, double darkness) {
    cv::Mat1b seen;
    cv::cvtColor(back, seen, cv::COLOR_BGR2GRAY);
    cv::resize(seen, seen, scan.size(), 0, 0, cv::INTER_AREA);
    cv::flip(seen, seen, 1);
    cv::GaussianBlur(seen, seen, {}, kThroughPaperBlur);
    return shaded(scan, [&](int row, int column) {
        return static_cast<float>(1 - darkness * (1 - static_cast<double>(seen(row, column)) / UCHAR_MAX));
    });
}

// A colour scanner's look of a sheet scanned in grey: paper and print a little warm, and noise of its own in each
// channel, so that no pixel's channels need be alike, at `dpi`. The `n`th page has noise of its own.
constexpr double kWarmth[] = {0.93, 0.97, 1};  // blue, green and red, of the grey
constexpr double kColourNoise = 3;             // grey levels, as a standard deviation

cv::Mat inColour(const cv::Mat& scan, int dpi, int n) {
    cv::Mat colour;
    const double scale = dpi / kFormDpi;
    cv::resize(scan, colour, {}, scale, scale, cv::INTER_AREA);
    colour.convertTo(colour, CV_32FC3);
    colour = colour.mul(cv::Scalar(kWarmth[0], kWarmth[1], kWarmth[2]));
    cv::Mat noise(colour.size(), CV_32FC3);
    cv::RNG(static_cast<std::uint64_t>(n) + 1).fill(noise, cv::RNG::NORMAL, 0, kColourNoise);
    colour += noise;
    colour.convertTo(colour, CV_8UC3);
    return colour;
}

cv::Mat softened(const cv::Mat& scan, int dpi) {
    cv::Mat soft;
    const double scale = dpi / kFormDpi;
    cv::resize(scan, soft, {}, scale, scale, cv::INTER_AREA);
    cv::GaussianBlur(soft, soft, {}, kSoftBlur * scale);
    return soft;
}

}  // namespace

namespace {

// A scanner's fault: what it makes of the `n`th page that it scans.
struct Fault {
    const char* name;
    std::function<cv::Mat(const cv::Mat&, int)> onPage;
    int dpi;
};

// The real scans and their print runs, then the foreign pages, each as `fault` makes it.
PrintRunBatch faultyBatch(const Fault& fault, const QvPaperInfo& model, const std::filesystem::path& forms,
                          const std::filesystem::path& folder, int runsPerSheet,
                          const std::vector<std::pair<const char*, cv::Mat>>& foreign) {
    PrintRunBatch batch{std::string("real, ") + fault.name, model, {}};
    std::string prefix = fault.name;
    std::ranges::replace(prefix, ' ', '_');
    const auto file = [&](const std::string& what) { return folder / (prefix + "_" + what + ".jpg"); };
    unsigned seed = 100;
    int made = 0;
    for (const std::string stem : {"sheet1", "sheet2", "sheet3"}) {
        const cv::Mat scan = qvReadImageColor(forms / (stem + ".jpg"));
        const std::vector<std::wstring> truth = readAnswers(forms / (stem + ".txt"));
        batch.sheets.push_back({saved(fault.onPage(scan, made++), file(stem)), truth, false, L"as scanned", fault.dpi});
        for (int run = 0; run < runsPerSheet; ++run) {
            const PrintRun printRun = run == 0 ? kSecondRun : PrintRun::random(seed++);
            batch.sheets.push_back({saved(fault.onPage(printedAgain(scan, printRun), made++),
                                          file(qvFormatString("%s_run%d", stem.c_str(), run))),
                                    truth, false, printRun.text(), fault.dpi});
        }
    }
    for (const auto& [what, page] : foreign)
        batch.sheets.push_back(
            {saved(fault.onPage(page, made++), file(what)), {}, true, lwUtf8ToWstring(what), fault.dpi});
    return batch;
}

}  // namespace

std::vector<PrintRunBatch> scannerBatches(const std::filesystem::path& forms, const cv::RotatedRect& frame,
                                          const std::filesystem::path& folder, int runsPerSheet) {
    std::filesystem::create_directories(folder);
    const std::vector<DrawnObject> drawn = loadDrawnObjects(forms / "draw.json");
    const QvPaperInfo model = realModel(forms, frame, drawn);
    const PagePlace place = realPlace(frame);
    const std::vector<int> columns = streakColumns(drawn, place);
    // Down through the fourth option of the middle column of questions, and across the middle of the page.
    const DrawnObject& middleColumn = drawn.at(drawn.size() / 2);
    const double pitch = static_cast<double>(middleColumn.rect.width) / middleColumn.info.itemNumber;
    const int foldX = cvRound(place
                                  .toScan(cv::Point2f(static_cast<float>(middleColumn.rect.x + 3.5 * pitch),
                                                      static_cast<float>(middleColumn.rect.y)))
                                  .x);
    const int foldY = cvRound(frame.center.y);
    const GeneratedForm& another = generatedForm("columns");
    const sheets::Design anotherForm = formDesign(another.own, another);
    const std::vector<std::pair<const char*, cv::Mat>> foreign{
        {"blank", cv::Mat(qvReadImageColor(forms / "sheet1.jpg").size(), CV_8UC3, kWhite)},
        {"another_form", sheets::make(anotherForm, sheets::randomAnswers(anotherForm, kOtherFormSeed),
                                      sheets::batchScanner(kOtherFormSeed))
                             .image}};
    // The back of each sheet is the model's own page, pencil and all, as on an answer sheet printed on both sides.
    const cv::Mat back = qvReadImageColor(forms / "model.jpg");
    constexpr int kDpi = static_cast<int>(kFormDpi);
    const Fault faults[] = {
        {"streaked",
         [&](const cv::Mat& scan, int n) { return streaked(scan, columns, n % 2 ? kGreyStreak : kBlackStreak); }, kDpi},
        {"folded",
         [&](const cv::Mat& scan, int n) {
             return n % 2 ? folded(scan, std::nullopt, foldY) : folded(scan, foldX, std::nullopt);
         },
         kDpi},
        {"folded askew",
         [&](const cv::Mat& scan, int n) {
             const double slope = kFoldSlopes[n % kFoldSlopes.size()];
             return n % 2 ? folded(scan, std::nullopt, foldY, slope) : folded(scan, foldX, std::nullopt, slope);
         },
         kDpi},
        {"back through at a sixth", [&](const cv::Mat& scan, int) { return showingThrough(scan, back, 1 / 6.0); },
         kDpi},
        {"back through at a third", [&](const cv::Mat& scan, int) { return showingThrough(scan, back, 1 / 3.0); },
         kDpi},
        {"soft", [](const cv::Mat& scan, int) { return softened(scan, kDpi); }, kDpi},
        {"soft 100 dpi", [](const cv::Mat& scan, int) { return softened(scan, kLowDpi); }, kLowDpi},
        {"in colour", [](const cv::Mat& scan, int n) { return inColour(scan, kDpi, n); }, kDpi},
        {"in colour 100 dpi", [](const cv::Mat& scan, int n) { return inColour(scan, kLowDpi, n); }, kLowDpi},
    };
    std::vector<PrintRunBatch> batches;
    for (const Fault& fault : faults)
        batches.push_back(faultyBatch(fault, model, forms, folder, runsPerSheet, foreign));
    return batches;
}
