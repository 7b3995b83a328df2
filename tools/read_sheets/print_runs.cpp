// Reads batches of print runs, hidden grids and foreign pages through their model paper, alone and in batches of
// one, eight and sixty-four workers in several orders, and prints how right, how stable and how fast the readings are.

#include <opencv2/core/utility.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <ctime>
#include <iostream>
#include <random>

#include "foundation/format.h"
#include "foundation/text.h"
#include "platform/memory.h"
#include "read_sheets/model_paper.h"
#include "read_sheets/number_between.h"
#include "read_sheets/print_run_batches.h"
#include "read_sheets/sheet_reader.h"

namespace {

constexpr auto kUsage =
    "usage: print_runs --folder DIR [--pupils N] [--forms DIR --frame CX,CY,W,H,ANGLE] [--runs N] [--only BATCH]\n"
    "                  [--verbose]\n"
    "  --folder  where the generated scans are written\n"
    "  --forms   real scans: model.jpg, draw.json and sheets with a .txt of answers each\n"
    "  --runs    print runs made of each real scan\n"
    "  --only    columns, rows, circles, real or turned\n";

// The generated batches that each name of --only stands for.
const struct {
    const char* only;
    const char* batch;
} kGeneratedBatches[] = {
    {"columns", "columns"}, {"rows", "rows"}, {"circles", "circles"}, {"circles", "small circles"}};

constexpr int kShuffles = 2;
constexpr int kSomeWorkers = 8;
constexpr int kManyWorkers = 64;

struct Options {
    std::filesystem::path folder;
    std::filesystem::path forms;
    std::optional<cv::RotatedRect> frame;
    int pupils = 12;
    int runs = 3;
    bool verbose = false;
    std::string only;
};

double threadMs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

double floorMs(const std::wstring& file) {
    const double start = threadMs();
    cv::Mat scaled;
    cv::resize(cv::imread(lwNativePath(file)), scaled, {}, 0.5, 0.5, cv::INTER_AREA);
    std::vector<uchar> jpeg;
    cv::imencode(".jpg", scaled, jpeg);
    return threadMs() - start;
}

// State, then each choice's answer and doubt.
std::wstring keyOf(const SheetReading& reading) {
    std::wstring key = std::to_wstring(reading.state);
    for (const QvQuestionInfo& question : reading.paper.questions)
        key += L"|" + question.answer + (question.locationDoubt || question.unsure ? L"?" : L"");
    return key;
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
        names += qvFormatWstring(L" %ls(%d/%d)", a.file.substr(a.file.rfind(L'/') + 1).c_str(), a.state, b.state);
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

void grade(Grades& grades, const TrueSheet& sheet, const SheetReading& reading, bool verbose) {
    int right = 0;
    int doubtful = 0;
    int wrong = 0;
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
            else
                ++wrong;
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
        std::wcout << qvFormatWstring(L"    %-60ls state %2d right %3d doubtful %3d wrong %d  %.0f ms  (%ls)\n",
                                      reading.file.substr(reading.file.rfind(L'/') + 1).c_str(), reading.state, right,
                                      doubtful, wrong, reading.ms, sheet.what.c_str());
}

double median(std::vector<double> values) {
    if (values.empty())
        return 0;
    std::ranges::nth_element(values, values.begin() + static_cast<long>(values.size() / 2));
    return values[values.size() / 2];
}

void measure(const PrintRunBatch& batch, bool verbose) {
    std::vector<std::wstring> files;
    for (const TrueSheet& sheet : batch.sheets)
        files.push_back(sheet.file);
    const auto reader = [&](const QvPaperInfo& model) { return SheetReader{QV_MARKING_MODE_TRACELESS, &model}; };

    std::vector<SheetReading> alone;
    for (const std::wstring& file : files) {
        const QvPaperInfo fresh = batch.model;
        alone.push_back(reader(fresh).read(file));
    }

    const QvPaperInfo running = batch.model;
    std::vector<SheetReading> inOrder;
    std::vector<double> ratios;
    std::vector<double> sheetMs;
    double foreignMs = 0;
    std::wstring slowest;
    double slowestRatio = 0;
    for (std::size_t i = 0; i < files.size(); ++i) {
        const double floor = floorMs(files[i]);
        const double start = threadMs();
        inOrder.push_back(reader(running).read(files[i]));
        const double ms = threadMs() - start;
        if (batch.sheets[i].foreign) {
            foreignMs = std::max(foreignMs, ms);
            continue;
        }
        sheetMs.push_back(ms);
        if (i == 0)
            continue;
        ratios.push_back(ms / floor);
        if (ratios.back() > slowestRatio) {
            slowestRatio = ratios.back();
            slowest = files[i].substr(files[i].rfind(L'/') + 1);
        }
    }

    Difference orderDiff;
    Difference someDiff;
    Difference manyDiff;
    Difference shuffledDiff;
    const QvPaperInfo sharedBySome = batch.model;
    const std::vector<SheetReading> bySome = reader(sharedBySome).readAll(files, kSomeWorkers);
    const QvPaperInfo sharedByMany = batch.model;
    const std::vector<SheetReading> byMany = reader(sharedByMany).readAll(files, kManyWorkers);
    for (std::size_t i = 0; i < files.size(); ++i) {
        orderDiff.add(alone[i], inOrder[i]);
        someDiff.add(alone[i], bySome[i]);
        manyDiff.add(alone[i], byMany[i]);
    }
    for (unsigned shuffle = 1; shuffle <= kShuffles; ++shuffle) {
        std::vector<std::size_t> order(files.size());
        std::iota(order.begin(), order.end(), 0);
        std::ranges::shuffle(order, std::mt19937(shuffle));
        std::vector<std::wstring> shuffled;
        for (const std::size_t i : order)
            shuffled.push_back(files[i]);
        const QvPaperInfo fresh = batch.model;
        const std::vector<SheetReading> readings = reader(fresh).readAll(shuffled, 1);
        for (std::size_t k = 0; k < order.size(); ++k)
            shuffledDiff.add(alone[order[k]], readings[k]);
    }

    Grades grades;
    std::cout << batch.name << ": " << files.size() << " sheets\n";
    if (! batch.drawing.empty())
        std::wcout << L"  model paper " << batch.drawing << L"\n";
    for (std::size_t i = 0; i < files.size(); ++i)
        grade(grades, batch.sheets[i], inOrder[i], verbose);
    std::wcout << qvFormatWstring(
        L"  answers right %d, doubtful %d, wrong without doubt %d; own sheets refused %d, "
        L"foreign taken %d; states not 1:%ls\n",
        grades.right, grades.doubtful, grades.wrong, grades.refused, grades.foreignTaken, grades.states.c_str());
    std::wcout << qvFormatWstring(
        L"  unlike alone (sheets/answers/doubts): one worker in order %d/%d/%d, "
        L"%d workers %d/%d/%d, %d workers %d/%d/%d, %d shuffles %d/%d/%d\n",
        orderDiff.sheets, orderDiff.answers, orderDiff.doubts, kSomeWorkers, someDiff.sheets, someDiff.answers,
        someDiff.doubts, kManyWorkers, manyDiff.sheets, manyDiff.answers, manyDiff.doubts, kShuffles,
        shuffledDiff.sheets, shuffledDiff.answers, shuffledDiff.doubts);
    if (verbose)
        std::wcout << L"    in order:" << orderDiff.names << L"\n    by some:" << someDiff.names << L"\n    by many:"
                   << manyDiff.names << L"\n    shuffled:" << shuffledDiff.names << L"\n";
    std::wcout << qvFormatWstring(
        L"  one core against the floor: median %.2f x, most %.2f x (%ls); "
        L"foreign page %.2f x a sheet's time\n",
        median(ratios), slowestRatio, slowest.c_str(), foreignMs / median(sheetMs));
}

Options parseOptions(const std::vector<std::string>& arguments) {
    Options options;
    for (auto argument = arguments.begin(); argument != arguments.end(); ++argument) {
        const std::string& name = *argument;
        if (name == "--verbose") {
            options.verbose = true;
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
            options.pupils = numberBetween(1, 500, *argument);
        else if (name == "--only")
            options.only = *argument;
        else if (name == "--runs")
            options.runs = numberBetween(0, 50, *argument);
        else
            throw std::invalid_argument("unknown option " + name);
    }
    if (options.folder.empty() || options.forms.empty() != ! options.frame)
        throw std::invalid_argument("a folder is needed, and --forms goes with --frame");
    return options;
}

void run(const Options& options) {
    cv::setNumThreads(1);
    lwKeepFreedMemory();
    if (! loadTrainedModels())
        throw std::runtime_error("the trained models beside the program are missing or damaged");
    const auto wanted = [&](const std::string& name) { return options.only.empty() || options.only == name; };
    for (const auto& generated : kGeneratedBatches) {
        if (wanted(generated.only))
            measure(generatedBatch(generated.batch, options.folder, options.pupils), options.verbose);
    }
    if (options.forms.empty())
        return;
    if (wanted("real"))
        measure(realBatch(options.forms, *options.frame, options.folder / "real", options.runs), options.verbose);
    if (wanted("turned"))
        measure(turnedBatch(options.forms, *options.frame, options.folder / "turned"), options.verbose);
}

}  // namespace

int main(int argc, char** argv) {
    try {
        run(parseOptions({argv + 1, argv + argc}));
        return 0;
    } catch (const std::invalid_argument& error) {
        std::cerr << "print_runs: " << error.what() << '\n' << kUsage;
        return 2;
    } catch (const std::exception& error) {
        std::cerr << "print_runs: " << error.what() << '\n';
        return 1;
    }
}
