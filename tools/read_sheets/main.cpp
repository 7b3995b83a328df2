// Recognises image files with the real driver and prints a line of JSON for each.

#include <opencv2/core/utility.hpp>

#include <iostream>
#include <optional>

#include "foundation/text.h"
#include "ocr/image_file.h"
#include "platform/memory.h"
#include "read_sheets/model_paper.h"
#include "read_sheets/number_between.h"
#include "read_sheets/sheet_reader.h"
#include "read_sheets/tool_main.h"
#include "workflow/page_framing.h"

namespace {

constexpr auto kUsage =
    "usage: read_sheets --mode N [--threads N] [--model IMAGE [--frame CX,CY,W,H,ANGLE]... [--draw FILE]] IMAGE...\n"
    "  --mode     0 by the paper number, 1 identity only, 2 marked, 3 unmarked, 4 error-registry form\n"
    "  --model    a sheet that is recognised first and serves as the model paper\n"
    "  --frame    a page of the model, in pixels of its image; once or twice, front first\n"
    "  --draw     a JSON array of objects drawn on the model: type, rect, horizontal, number, options\n";

constexpr int kMaxThreads = 64;

struct Options {
    std::optional<QV_MARKING_MODE> mode;
    int threads = 1;
    std::string model;
    std::vector<cv::RotatedRect> frames;
    std::string drawing;
    std::vector<std::wstring> files;
};

void setOption(Options& options, const std::string& name, const std::string& value) {
    if (name == "--mode")
        options.mode = QV_MARKING_MODE(numberBetween<int>(0, QV_MARKING_MODE_ERROR_REGISTRY_FORM, value));
    else if (name == "--threads")
        options.threads = numberBetween(1, kMaxThreads, value);
    else if (name == "--model")
        options.model = value;
    else if (name == "--frame")
        options.frames.push_back(parseFrame(value));
    else if (name == "--draw")
        options.drawing = value;
    else
        throw std::invalid_argument("unknown option " + name);
}

Options parseOptions(const std::vector<std::string>& arguments) {
    Options options;
    for (auto argument = arguments.begin(); argument != arguments.end(); ++argument) {
        const std::string& name = *argument;
        if (! name.starts_with("--"))
            options.files.push_back(lwFromNativePath(name));
        else if (++argument != arguments.end())
            setOption(options, name, *argument);
        else
            throw std::invalid_argument(name + " needs a value");
    }
    if (! options.mode || options.files.empty())
        throw std::invalid_argument("a mode and at least one image are needed");
    if (options.model.empty() && (! options.frames.empty() || ! options.drawing.empty()))
        throw std::invalid_argument("--frame and --draw need --model");
    if (options.frames.size() > kMaxFramedPages)
        throw std::invalid_argument("a model has at most two frames");
    return options;
}

void run(const Options& options) {
    // Sheets run side by side; threads within one would only compete with those.
    cv::setNumThreads(0);
    lwKeepFreedMemory();
    if (! loadTrainedModels())
        throw std::runtime_error("the trained models beside the program are missing or damaged");
    std::optional<QvPaperInfo> model;
    if (! options.model.empty())
        model = makeModelPaper(qvReadImageColor(options.model), options.frames, loadDrawnObjects(options.drawing),
                               *options.mode);
    const SheetReader reader{*options.mode, model ? &*model : nullptr};
    for (const SheetReading& reading : reader.readAll(options.files, options.threads))
        std::cout << toJson(reading) << '\n';
}

}  // namespace

int main(int argc, char** argv) {
    return runTool("read_sheets", kUsage, [&] { run(parseOptions({argv + 1, argv + argc})); });
}
