// Reads random sheets with the real driver and prints how much of them came out right.

#include <atomic>
#include <iostream>
#include <thread>

#include "foundation/format.h"
#include "read_sheets/sheet_reader.h"
#include "sheets/grading.h"
#include "sheets/options.h"

namespace {

using namespace sheets;

constexpr const char* kUsage = "usage: sheet_accuracy [--count N] [--seed FIRST] [--threads N]";

// `make_sheets DIR --mixed --count 1 --seed S` draws the same sheet.
Grades gradeSeed(unsigned seed) {
    const Design design = randomDesign(seed);
    Grades grades = grade(design, make(design, randomAnswers(design, seed), randomScanner(seed)));
    for (std::string& mistake : grades.mistakes)
        mistake.insert(0, qvFormatString("seed %u, ", seed));
    return grades;
}

std::vector<Grades> gradeSeeds(unsigned first, unsigned count, unsigned threads) {
    std::vector<Grades> grades(count);
    std::atomic<unsigned> next = 0;
    std::vector<std::thread> workers(std::max(threads, 1U));
    for (std::thread& worker : workers) {
        worker = std::thread([&] {
            for (unsigned i = next++; i < count; i = next++)
                grades[i] = gradeSeed(first + i);
        });
    }
    std::ranges::for_each(workers, &std::thread::join);
    return grades;
}

void print(const Grades& grades) {
    for (const std::string& mistake : grades.mistakes)
        std::cerr << mistake << '\n';
    std::cout
        << "| item            |  total |    right | of them doubted | refused or doubtful | wrong without a flag |\n"
           "| --------------- | -----: | -------: | --------------: | ------------------: | -------------------: |\n";
    for (const auto& [item, tally] : grades.tallies) {
        const double right = 100.0 * (tally.right + tally.rightButDoubted) / tally.total();
        std::cout << qvFormatString("| %-15s | %6d | %6.2f %% | %15d | %19d | %20d |\n", nameOf(item), tally.total(),
                                    right, tally.rightButDoubted, tally.flagged, tally.wrong);
    }
}

void run(Options options) {
    const unsigned count = options.number("--count", 500);
    const unsigned seed = options.number("--seed", 1);
    const unsigned threads = options.number("--threads", std::thread::hardware_concurrency());
    options.rest(0);
    if (! loadTrainedModels())
        throw std::runtime_error("the trained models are not beside the program");
    Grades all;
    for (const Grades& grades : gradeSeeds(seed, count, threads))
        all += grades;
    print(all);
}

}  // namespace

int main(int argc, char** argv) {
    return sheets::runTool(run, {argc, argv}, kUsage);
}
