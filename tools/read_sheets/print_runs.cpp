// Reads batches of print runs, hidden grids and foreign pages through their model paper, alone and in batches of
// one, eight and sixty-four workers in several orders, and prints how right, how stable and how fast the readings are.

#include <opencv2/core/utility.hpp>

#include <algorithm>
#include <array>
#include <iostream>
#include <numeric>
#include <random>
#include <sstream>

#include "foundation/format.h"
#include "foundation/paths.h"
#include "foundation/text.h"
#include "platform/encoding.h"
#include "platform/memory.h"
#include "read_sheets/model_paper.h"
#include "read_sheets/number_between.h"
#include "read_sheets/print_run_batches.h"
#include "read_sheets/processor_time.h"
#include "read_sheets/redrawn_batches.h"
#include "read_sheets/sheet_reader.h"
#include "read_sheets/tool_main.h"

namespace {

constexpr auto kUsage =
    "usage: print_runs --folder DIR [--pupils N] [--forms DIR --frame CX,CY,W,H,ANGLE] [--runs N] [--only BATCH]\n"
    "                  [--filled-in-model] [--drawn-out L,T,R,B] [--rescan FORM] [--model-sheet N] [--pairs]\n"
    "                  [--verbose]\n"
    "  --folder  where the generated scans are written\n"
    "  --forms   real scans: model.jpg, draw.json and sheets with a .txt of answers each\n"
    "  --runs    print runs made of each real scan\n"
    "  --only    columns, rows, circles, dense, colours, rescanned, real, resolutions, scanner, turned or drawings\n"
    "  --filled-in-model  generated forms' questions are drawn on their first pupil's sheet, not on the blank form\n"
    "  --drawn-out  pixels by which each side of a generated form's drawn areas lies further out, inwards if "
    "negative\n"
    "  --rescan  the generated form that --only rescanned scans again at other settings: dense, or any other\n"
    "  --pairs   also reads each sheet right after every other one of its batch, in one worker\n"
    "  --model-sheet  the real sheet N (1 to 3) serves as the model paper, framed where the model finds its page, and\n"
    "                 model.jpg takes its place among the sheets\n";

// The generated batches that each name of --only stands for.
const struct {
    const char* only;
    const char* batch;
} kGeneratedBatches[] = {{"columns", "columns"},
                         {"rows", "rows"},
                         {"circles", "circles"},
                         {"circles", "small circles"},
                         {"dense", "dense"},
                         {"dense", "long columns"},
                         {"circles", "large circles"},
                         {"circles", "circle columns"},
                         {"circles", "small circle columns"},
                         {"circles", "few"},
                         {"circles", "empty circles"},
                         {"circles", "empty small circles"},
                         {"circles", "ovals"},
                         {"circles", "empty ovals"},
                         {"circles", "letters before"},
                         {"circles", "shaded rows"},
                         {"dense", "two pages"},
                         {"circles", "mixed"},
                         {"circles", "frameless"},
                         {"colours", "red circles"},
                         {"colours", "pale circle columns"},
                         {"colours", "faint circles"}};

// The real scans' own resolution, and others, where the model's place lies elsewhere on the scan.
constexpr std::array kTurnedDpis{200, 100, 150, 300};
constexpr int kShuffles = 2;
constexpr int kSomeWorkers = 8;
constexpr int kManyWorkers = 64;
constexpr int kMaxPupils = 500;
constexpr int kMaxRealRuns = 50;
constexpr int kMostDrawnOut = 100;  // pixels of the joined page image
constexpr int kRealSheets = 3;

struct Options {
    std::filesystem::path folder;
    std::filesystem::path forms;
    std::optional<cv::RotatedRect> frame;
    int pupils = 12;
    int runs = 3;
    bool verbose = false;
    bool pairs = false;
    ModelDrawing drawing;
    std::string only;
    std::string rescanned = "dense";
    int modelSheet = 0;  // none: model.jpg is the model paper
};

// State, then each choice's answer and doubt.
std::wstring keyOf(const SheetReading& reading) {
    std::wstring key = std::to_wstring(reading.state);
    for (const QvQuestionInfo& question : reading.paper.questions)
        key += L"|" + question.answer + (question.locationDoubt || question.unsure ? L"?" : L"");
    return key;
}

// Every line goes out as UTF-8 through one stream: the texts of the readers are Chinese, which a wide stream in the
// "C" locale cannot write.
void say(const std::wstring& text) {
    std::cout << lwWstringToUtf8(text);
}

struct Difference {
    int sheets = 0;
    int answers = 0;
    int doubts = 0;
    std::wstring names;

    void add(const SheetReading& a, const SheetReading& b) {
        if (keyOf(a) == keyOf(b))
            return;
        ++sheets;
        names += qvFormatWstring(L" %ls(%d/%d)", lwFileName(a.file).c_str(), a.state, b.state);
        const auto& qa = a.paper.questions;
        const auto& qb = b.paper.questions;
        for (std::size_t i = 0; i < std::max(qa.size(), qb.size()); ++i) {
            if (i >= qa.size() || i >= qb.size()) {
                ++answers;
                continue;
            }
            answers += qa[i].answer != qb[i].answer ? 1 : 0;
            doubts += (qa[i].locationDoubt || qa[i].unsure) != (qb[i].locationDoubt || qb[i].unsure) ? 1 : 0;
        }
    }
};

struct Grades {
    int right = 0;
    int doubtful = 0;
    int wrong = 0;
    int refused = 0;
    int foreignTaken = 0;
    std::wstring states;
};

// Where a question that came out wrong without a doubt was read.
std::wstring wrongAnswer(const QvQuestionInfo& question, const std::wstring& truth) {
    const cv::Rect first = question.itemPos.empty() ? cv::Rect() : question.itemPos.front();
    return qvFormatWstring(L"      question %ls: \"%ls\" read \"%ls\", first option at %d, %d (%d x %d)\n",
                           question.questionNo.c_str(), truth.c_str(), question.answer.c_str(), first.x, first.y,
                           first.width, first.height);
}

void grade(Grades& grades, const TrueSheet& sheet, const SheetReading& reading, bool verbose) {
    int right = 0;
    int doubtful = 0;
    int wrong = 0;
    std::wstring wrongOnes;
    if (reading.state == QV_TASK_STATE_SUCCESS && ! sheet.foreign) {
        std::size_t i = 0;
        for (const QvQuestionInfo& question : reading.paper.questions) {
            if (! qvIsChoice(question.type))
                continue;
            const std::wstring truth = i < sheet.answers.size() ? sheet.answers[i] : L"";
            ++i;
            if (question.locationDoubt || question.unsure)
                ++doubtful;
            else if (question.answer == truth)
                ++right;
            else if (++wrong; verbose)
                wrongOnes += wrongAnswer(question, truth);
        }
    }
    grades.right += right;
    grades.doubtful += doubtful;
    grades.wrong += wrong;
    if (sheet.foreign && reading.state == QV_TASK_STATE_SUCCESS)
        ++grades.foreignTaken;
    if (! sheet.foreign && reading.state != QV_TASK_STATE_SUCCESS)
        ++grades.refused;
    if (reading.state != QV_TASK_STATE_SUCCESS)
        grades.states += L" " + std::to_wstring(reading.state);
    if (verbose)
        say(qvFormatWstring(L"    %-60ls state %2d right %3d doubtful %3d wrong %d  %.0f ms  (%ls)\n",
                            lwFileName(reading.file).c_str(), reading.state, right, doubtful, wrong, reading.ms,
                            sheet.what.c_str()) +
            wrongOnes);
}

double median(std::vector<double> values) {
    if (values.empty())
        return 0;
    std::ranges::nth_element(values, values.begin() + static_cast<long>(values.size() / 2));
    return values[values.size() / 2];
}

std::vector<std::wstring> filesOf(const PrintRunBatch& batch) {
    std::vector<std::wstring> files;
    for (const TrueSheet& sheet : batch.sheets)
        files.push_back(sheet.file);
    return files;
}

// Each read with a model of its own, as if it were the first of its batch.
std::vector<SheetReading> readAlone(const PrintRunBatch& batch, const std::vector<std::wstring>& files) {
    std::vector<SheetReading> readings;
    for (const std::wstring& file : files) {
        const QvPaperInfo fresh = batch.model;
        readings.push_back(SheetReader{QV_MARKING_MODE_TRACELESS, &fresh}.read(file));
    }
    return readings;
}

// Through one model in one thread, each sheet after the one before; times each against its floor.
struct TimedRun {
    std::vector<SheetReading> readings;
    std::vector<double> ratios;   // of the sheets of the form after the first
    std::vector<double> sheetMs;  // of every sheet of the form
    double foreignMs = 0;         // the slowest foreign page
    std::wstring slowest;
    double slowestRatio = 0;
};

TimedRun readInOrder(const PrintRunBatch& batch, const std::vector<std::wstring>& files) {
    const QvPaperInfo running = batch.model;
    const SheetReader reader{QV_MARKING_MODE_TRACELESS, &running};
    TimedRun run;
    for (std::size_t i = 0; i < files.size(); ++i) {
        const double floor = floorMs(files[i], batch.sheets[i].dpi);
        const double ms = processorMs([&] { run.readings.push_back(reader.read(files[i])); });
        if (batch.sheets[i].foreign) {
            run.foreignMs = std::max(run.foreignMs, ms);
            continue;
        }
        run.sheetMs.push_back(ms);
        if (i == 0)
            continue;
        run.ratios.push_back(ms / floor);
        if (run.ratios.back() > run.slowestRatio) {
            run.slowestRatio = run.ratios.back();
            run.slowest = lwFileName(files[i]);
        }
    }
    return run;
}

// How a batch read by so many workers differs from the sheets read alone.
Difference byWorkers(const PrintRunBatch& batch, const std::vector<std::wstring>& files,
                     const std::vector<SheetReading>& alone, int workers) {
    const QvPaperInfo shared = batch.model;
    const std::vector<SheetReading> readings = SheetReader{QV_MARKING_MODE_TRACELESS, &shared}.readAll(files, workers);
    Difference difference;
    for (std::size_t i = 0; i < files.size(); ++i)
        difference.add(alone[i], readings[i]);
    return difference;
}

// The sheets read in `order` through one model in one worker, each from the `first` of them compared with its reading
// alone.
void addInOrder(Difference& difference, const PrintRunBatch& batch, const std::vector<std::wstring>& files,
                const std::vector<SheetReading>& alone, const std::vector<std::size_t>& order, std::size_t first = 0) {
    std::vector<std::wstring> ordered;
    for (const std::size_t i : order)
        ordered.push_back(files[i]);
    const QvPaperInfo fresh = batch.model;
    const std::vector<SheetReading> readings = SheetReader{QV_MARKING_MODE_TRACELESS, &fresh}.readAll(ordered, 1);
    for (std::size_t k = first; k < order.size(); ++k)
        difference.add(alone[order[k]], readings[k]);
}

Difference inShuffledOrders(const PrintRunBatch& batch, const std::vector<std::wstring>& files,
                            const std::vector<SheetReading>& alone) {
    Difference difference;
    for (unsigned shuffle = 1; shuffle <= kShuffles; ++shuffle) {
        std::vector<std::size_t> order(files.size());
        std::iota(order.begin(), order.end(), 0);
        std::ranges::shuffle(order, std::mt19937(shuffle));
        addInOrder(difference, batch, files, alone, order);
    }
    return difference;
}

// The sheets in an order in which each comes right after every one of them, itself too, once: a walk along every edge
// of the graph whose edges are the ordered pairs, which Hierholzer's way finds. It begins and ends with the first
// sheet.
std::vector<std::size_t> everyPairInTurn(std::size_t count) {
    std::vector<std::size_t> followed(count, 0);  // by how many of the sheets each one has been followed yet
    std::vector<std::size_t> path{0};
    std::vector<std::size_t> walk;
    while (! path.empty()) {
        const std::size_t at = path.back();
        if (followed[at] < count) {
            path.push_back(followed[at]++);
        } else {
            walk.push_back(at);
            path.pop_back();
        }
    }
    std::ranges::reverse(walk);
    return walk;
}

// Where a sheet read right after another reads otherwise than alone: a pair for each such reading. One worker in
// order, shuffled or many show only the few pairs that their orders happen to make.
Difference afterEveryOther(const PrintRunBatch& batch, const std::vector<std::wstring>& files,
                           const std::vector<SheetReading>& alone) {
    // The walk's first sheet is read as the first of a batch, after none.
    Difference difference;
    addInOrder(difference, batch, files, alone, everyPairInTurn(files.size()), 1);
    return difference;
}

void measure(const PrintRunBatch& batch, const Options& options) {
    const bool verbose = options.verbose;
    const std::vector<std::wstring> files = filesOf(batch);
    const std::vector<SheetReading> alone = readAlone(batch, files);
    const TimedRun inOrder = readInOrder(batch, files);
    Difference orderDiff;
    for (std::size_t i = 0; i < files.size(); ++i)
        orderDiff.add(alone[i], inOrder.readings[i]);
    const Difference someDiff = byWorkers(batch, files, alone, kSomeWorkers);
    const Difference manyDiff = byWorkers(batch, files, alone, kManyWorkers);
    const Difference shuffledDiff = inShuffledOrders(batch, files, alone);

    Grades grades;
    std::cout << batch.name << ": " << files.size() << " sheets\n";
    if (! batch.drawing.empty())
        say(L"  model paper " + batch.drawing + L"\n");
    for (std::size_t i = 0; i < files.size(); ++i)
        grade(grades, batch.sheets[i], inOrder.readings[i], verbose);
    say(qvFormatWstring(
        L"  answers right %d, doubtful %d, wrong without doubt %d; own sheets refused %d, "
        L"foreign taken %d; states not 1:%ls\n",
        grades.right, grades.doubtful, grades.wrong, grades.refused, grades.foreignTaken, grades.states.c_str()));
    say(
        qvFormatWstring(L"  unlike alone (sheets/answers/doubts): one worker in order %d/%d/%d, "
                        L"%d workers %d/%d/%d, %d workers %d/%d/%d, %d shuffles %d/%d/%d\n",
                        orderDiff.sheets, orderDiff.answers, orderDiff.doubts, kSomeWorkers, someDiff.sheets,
                        someDiff.answers, someDiff.doubts, kManyWorkers, manyDiff.sheets, manyDiff.answers,
                        manyDiff.doubts, kShuffles, shuffledDiff.sheets, shuffledDiff.answers, shuffledDiff.doubts));
    if (verbose)
        say(L"    in order:" + orderDiff.names + L"\n    by some:" + someDiff.names + L"\n    by many:" +
            manyDiff.names + L"\n    shuffled:" + shuffledDiff.names + L"\n");
    if (options.pairs) {
        const Difference pairDiff = afterEveryOther(batch, files, alone);
        say(qvFormatWstring(L"  unlike alone right after another (readings/answers/doubts): %d/%d/%d of %d\n",
                            pairDiff.sheets, pairDiff.answers, pairDiff.doubts,
                            static_cast<int>(files.size() * files.size())));
        if (verbose)
            say(L"    after another:" + pairDiff.names + L"\n");
    }
    say(
        qvFormatWstring(L"  one core against the floor: median %.2f x, most %.2f x (%ls); "
                        L"foreign page %.2f x a sheet's time\n",
                        median(inOrder.ratios), inOrder.slowestRatio, inOrder.slowest.c_str(),
                        inOrder.foreignMs / median(inOrder.sheetMs)));
}

// Four numbers of pixels, "L,T,R,B".
cv::Vec4i parseSides(const std::string& text) {
    cv::Vec4i sides;
    std::istringstream parts(text);
    int side = 0;
    for (std::string part; std::getline(parts, part, ',');) {
        if (side == sides.channels)
            throw std::invalid_argument("--drawn-out is four numbers");
        sides[side++] = numberBetween(-kMostDrawnOut, kMostDrawnOut, part);
    }
    if (side != sides.channels)
        throw std::invalid_argument("--drawn-out is four numbers");
    return sides;
}

std::string generatedFormNamed(const std::string& name) {
    const auto named = [&](const auto& generated) { return generated.batch == name; };
    if (std::ranges::none_of(kGeneratedBatches, named))
        throw std::invalid_argument("no generated form is called " + name);
    return name;
}

Options parseOptions(const std::vector<std::string>& arguments) {
    Options options;
    for (auto argument = arguments.begin(); argument != arguments.end(); ++argument) {
        const std::string& name = *argument;
        if (name == "--verbose" || name == "--filled-in-model" || name == "--pairs") {
            (name == "--verbose" ? options.verbose
             : name == "--pairs" ? options.pairs
                                 : options.drawing.filledIn) = true;
            continue;
        }
        if (++argument == arguments.end())
            throw std::invalid_argument(name + " needs a value");
        if (name == "--folder")
            options.folder = *argument;
        else if (name == "--forms")
            options.forms = *argument;
        else if (name == "--frame")
            options.frame = parseFrame(*argument);
        else if (name == "--pupils")
            options.pupils = numberBetween(1, kMaxPupils, *argument);
        else if (name == "--only")
            options.only = *argument;
        else if (name == "--drawn-out")
            options.drawing.out = parseSides(*argument);
        else if (name == "--runs")
            options.runs = numberBetween(0, kMaxRealRuns, *argument);
        else if (name == "--rescan")
            options.rescanned = generatedFormNamed(*argument);
        else if (name == "--model-sheet")
            options.modelSheet = numberBetween(1, kRealSheets, *argument);
        else
            throw std::invalid_argument("unknown option " + name);
    }
    if (options.folder.empty() || options.forms.empty() != ! options.frame)
        throw std::invalid_argument("a folder is needed, and --forms goes with --frame");
    return options;
}

// Where a real sheet's page lies, as the model paper framed as given finds it: the frame that an operator who took
// that sheet for the model would draw.
cv::RotatedRect pageOfSheet(const std::filesystem::path& forms, const cv::RotatedRect& frame, const std::string& stem) {
    const QvPaperInfo model = realModel(forms, frame, loadDrawnObjects(forms / "draw.json"));
    const SheetReading reading =
        SheetReader{QV_MARKING_MODE_TRACELESS, &model}.read(lwFromNativePath((forms / (stem + ".jpg")).native()));
    if (reading.state != QV_TASK_STATE_SUCCESS || reading.paper.pages.size() != 1)
        throw std::runtime_error("the model paper does not read " + stem);
    return reading.paper.pages.front().position;
}

// The real forms with sheet `number` and model.jpg trading places, in `folder`, and the new model's frame: each batch
// read through another of its own sheets, as other schools take one for the model paper.
std::pair<std::filesystem::path, cv::RotatedRect> withSheetAsModel(const std::filesystem::path& forms,
                                                                   const cv::RotatedRect& frame, int number,
                                                                   const std::filesystem::path& folder) {
    const std::string sheet = "sheet" + std::to_string(number);
    const cv::RotatedRect page = pageOfSheet(forms, frame, sheet);
    std::filesystem::create_directories(folder);
    const auto copy = [&](const std::string& from, const std::string& to) {
        std::filesystem::copy_file(forms / from, folder / to, std::filesystem::copy_options::overwrite_existing);
    };
    copy("draw.json", "draw.json");
    for (int other = 1; other <= kRealSheets; ++other) {
        const std::string stem = "sheet" + std::to_string(other);
        const std::string from = other == number ? "model" : stem;
        for (const char* suffix : {".jpg", ".txt"})
            copy(from + suffix, stem + suffix);
    }
    for (const char* suffix : {".jpg", ".txt"})
        copy(sheet + suffix, std::string("model") + suffix);
    say(qvFormatWstring(L"model paper: %ls, framed at %.2f, %.2f, %.2f x %.2f, %.3f degrees\n",
                        lwUtf8ToWstring(sheet).c_str(), page.center.x, page.center.y, page.size.width, page.size.height,
                        page.angle));
    return {folder, page};
}

void run(const Options& options) {
    // As the program runs: its workers read a sheet each, and OpenCV adds no threads of its own.
    cv::setNumThreads(0);
    lwKeepFreedMemory();
    if (! loadTrainedModels())
        throw std::runtime_error("the trained models beside the program are missing or damaged");
    const auto wanted = [&](const std::string& name) { return options.only.empty() || options.only == name; };
    for (const auto& generated : kGeneratedBatches) {
        if (! wanted(generated.only))
            continue;
        // A form too faint for any model paper to be made of it is one that the operator is told so of.
        try {
            measure(generatedBatch(generated.batch, options.folder, options.pupils, options.drawing), options);
        } catch (const std::runtime_error& error) {
            std::cout << generated.batch << ": no model paper (" << error.what() << ")\n";
        }
    }
    // Of the dense form unless another is named: the most questions on the smallest circles, at the settings where a
    // sheet's own floor is lowest.
    if (wanted("rescanned"))
        for (const PrintRunBatch& batch :
             rescannedBatches(generatedBatch(options.rescanned, options.folder, options.pupils, options.drawing),
                              options.folder / "rescanned"))
            measure(batch, options);
    if (options.forms.empty())
        return;
    const auto [forms, frame] =
        options.modelSheet == 0
            ? std::pair(options.forms, *options.frame)
            : withSheetAsModel(options.forms, *options.frame, options.modelSheet, options.folder / "forms");
    if (wanted("real"))
        measure(realBatch(forms, frame, options.folder / "real", options.runs), options);
    if (wanted("resolutions"))
        for (const PrintRunBatch& batch : resolutionBatches(forms, frame, options.folder / "resolutions", options.runs))
            measure(batch, options);
    if (wanted("scanner"))
        for (const PrintRunBatch& batch : scannerBatches(forms, frame, options.folder / "scanner", options.runs))
            measure(batch, options);
    if (wanted("turned")) {
        for (const int dpi : kTurnedDpis)
            measure(turnedBatch(forms, frame, options.folder / "turned", dpi), options);
    }
    if (wanted("drawings")) {
        for (const Redrawing& redrawing : redrawings(loadDrawnObjects(forms / "draw.json"))) {
            // An area that could be drawn over either of two sets of rows, or over another area's, the editor
            // tells the operator to draw again.
            try {
                measure(redrawnBatch(forms, frame, redrawing), options);
            } catch (const std::runtime_error& error) {
                std::cout << redrawing.name << ": no model paper (" << error.what() << ")\n";
            }
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    return runTool("print_runs", kUsage, [&] { run(parseOptions({argv + 1, argv + argc})); });
}
