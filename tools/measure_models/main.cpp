// Measures the trained readers on the pictures of training/held_out.py and, if given, on a sheet of real digits;
// with "hands", on real digits written into a form and read through the whole driver; with "bad", on score boxes that
// hold no score.
#include <fmt/core.h>
#include <opencv2/imgcodecs.hpp>

#include <array>
#include <ctime>
#include <filesystem>
#include <fstream>

#include "bad_boxes.h"
#include "hands.h"
#include "ocr/identity/handwritten_numeral_box.h"
#include "ocr/identity/paper_number_box.h"
#include "ocr/questions/comment_symbol.h"
#include "ocr/questions/score_box.h"
#include "readings.h"

namespace {

struct Set {
    const char* name;
    Verdict (*read)(const Sample&);
    double goal;  // per cent right
};

constexpr auto kHeldOutSets = std::to_array<Set>({
    {"paper_numbers", readPaperNumber, 99.5},
    {"mnist_cells", readCell, 99},
    {"empty_cells", readCell, 99.9},
    {"spoilt_cells", readCell, 0},
    {"single_scores", readSingleScore, 98},
    {"double_scores", readDoubleScore, 98},
    {"empty_single_boxes", readSingleScore, 99.9},
    {"empty_double_boxes", readDoubleScore, 99.9},
    {"correction_symbols", readSymbol, 97},
});
constexpr Set kRealWriters = {"real_writers", readCell, 96};

cv::Mat readImage(const std::filesystem::path& path, cv::ImreadModes mode) {
    cv::Mat image = cv::imread(path, mode);
    if (image.empty())
        throw std::runtime_error("cannot read " + path.string());
    return image;
}

std::vector<Sample> loadSet(const std::filesystem::path& folder) {
    std::vector<Sample> samples;
    std::ifstream labels(folder / "labels.txt");
    for (std::string name, truth; std::getline(labels, name, ' ') && std::getline(labels, truth);)
        samples.push_back({readImage(folder / name, cv::IMREAD_UNCHANGED), truth});
    if (samples.empty())
        throw std::runtime_error("no samples in " + folder.string());
    return samples;
}

// Prints the set's line; true when it reaches its goal.
bool measure(const Set& set, const std::vector<Sample>& samples) {
    int wrong = 0;
    int wrongFlagged = 0;
    int flagged = 0;
    const std::clock_t started = std::clock();
    for (const Sample& sample : samples) {
        const Verdict verdict = set.read(sample);
        wrong += verdict.right ? 0 : 1;
        wrongFlagged += ! verdict.right && verdict.flagged ? 1 : 0;
        flagged += verdict.flagged ? 1 : 0;
    }
    const auto count = static_cast<double>(samples.size());
    const double milliseconds = 1000.0 * static_cast<double>(std::clock() - started) / CLOCKS_PER_SEC / count;
    const double right = 100 * (count - wrong) / count;
    fmt::print("{:<20}{:>6} {:>7.2f} % right {:>4} misread {:>4} of them flagged {:>6.2f} % flagged {:>5.2f} ms{}\n",
               set.name, samples.size(), right, wrong, wrongFlagged, 100 * flagged / count, milliseconds,
               right < set.goal ? fmt::format("  MISSES {} %", set.goal) : "");
    return right >= set.goal;
}

}  // namespace

int main(int argc, char** argv) try {
    if (argc > 1 && std::string_view(argv[1]) == "hands") {
        try {
            return measureHands(sheets::Options(argc - 1, argv + 1)) ? 0 : 1;
        } catch (const std::invalid_argument& error) {
            throw std::runtime_error(fmt::format("{}\n{}", error.what(), kHandsUsage));
        }
    }
    if (argc > 1 && std::string_view(argv[1]) == "bad") {
        try {
            return measureBadBoxes(sheets::Options(argc - 1, argv + 1)) ? 0 : 1;
        } catch (const std::invalid_argument& error) {
            throw std::runtime_error(fmt::format("{}\n{}", error.what(), kBadBoxesUsage));
        }
    }
    if (argc != 2 && argc != 3)
        throw std::runtime_error(
            fmt::format("usage: measure_models HELD_OUT_FOLDER [DIGIT_TILES]\n{}{}", kHandsUsage, kBadBoxesUsage));
    if (! qvPaperNumberBoxInit() || ! qvHandwrittenNumeralBoxInit() || ! qvScoreBoxInit() || ! qvCommentSymbolInit())
        throw std::runtime_error("cannot load the models");
    cv::setNumThreads(1);
    bool reached = true;
    for (const Set& set : kHeldOutSets)
        reached &= measure(set, loadSet(std::filesystem::path(argv[1]) / set.name));
    if (argc == 3)
        reached &= measure(kRealWriters, cellsOfRealWriters(readImage(argv[2], cv::IMREAD_GRAYSCALE)));
    return reached ? 0 : 1;
} catch (const std::exception& error) {
    fmt::print(stderr, "{}\n", error.what());
    return 2;
}
