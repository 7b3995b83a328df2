// fuzz TARGET CORPUS_FOLDER [LIBFUZZER OPTION...] searches; fuzz TARGET FILE... runs the inputs that a search has kept.
#include <opencv2/core/utility.hpp>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>

#include "foundation/check.h"
#include "foundation/text.h"
#include "fuzz/fuzz_target.h"

namespace {

const FuzzTarget* chosen = nullptr;

const FuzzTarget* targetNamed(std::string_view name) {
    const auto* found = std::ranges::find(kFuzzTargets, name, &FuzzTarget::name);
    return found == kFuzzTargets.end() ? nullptr : *found;
}

void writeSeeds(const std::filesystem::path& corpus) {
    for (int number = 0; const std::string& seed : chosen->seeds())
        std::ofstream(corpus / ("seed" + std::to_string(++number)), std::ios::binary) << seed;
}

}  // namespace

// These take the place of the program's own, which exit in a way that libFuzzer does not notice.
void qvAssertFailed(std::wstring_view expression, std::wstring_view sourceFile, int line) {
    std::cerr << lwWstringToUtf8(sourceFile) << ':' << line << ": " << lwWstringToUtf8(expression) << '\n';
    std::abort();
}

void qvAssertFailedInFunction(std::wstring_view expression, std::wstring_view sourceFile, std::string_view /*function*/,
                              int line) {
    qvAssertFailed(expression, sourceFile, line);
}

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    char**& arguments = *argv;
    chosen = *argc > 2 ? targetNamed(arguments[1]) : nullptr;
    if (! chosen) {
        std::cerr << "usage: fuzz qr|bitmap|replies|bucket_xml|settings CORPUS_FOLDER|FILE [OPTION...]\n";
        std::exit(2);
    }
    cv::setNumThreads(0);
    if (std::filesystem::is_directory(arguments[2]))
        writeSeeds(arguments[2]);
    arguments[1] = arguments[0];
    ++arguments;
    --*argc;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const char* data, size_t size) {
    chosen->run({data, size});
    return 0;
}
