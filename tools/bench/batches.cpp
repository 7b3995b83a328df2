#include "bench/batches.h"

#include <future>

#include "foundation/format.h"
#include "foundation/text.h"
#include "ocr/image_file.h"
#include "read_sheets/model_paper.h"
#include "workflow/batch_folders.h"

namespace {

constexpr unsigned kPupils = 24;

std::wstring writeSheet(const sheets::Design& design, const std::filesystem::path& folder, unsigned seed) {
    const std::filesystem::path path = folder / qvFormatString("%02u.jpg", seed);
    sheets::make(design, sheets::randomAnswers(design, seed), sheets::batchScanner(seed)).save(path);
    return lwFromNativePath(path.native());
}

// A framed model has the questions that the operator draws on it; here they are known.
QvPaperInfo modelOf(const sheets::Design& design) {
    const sheets::Sheet blank = sheets::make(design, {}, {.dpi = 200});
    if (design.locatingMarks)
        return makeModelPaper(blank.image, {}, {}, design.mode());
    QvPaperInfo model = makeModelPaper(blank.image, {blank.truth.pages[0].position}, {}, design.mode());
    model.questions = blank.truth.questions;
    return model;
}

}  // namespace

std::vector<std::wstring> Batch::repeated(size_t count) const {
    std::vector<std::wstring> all(count);
    for (size_t i = 0; i < count; ++i)
        all[i] = files[i % files.size()];
    return all;
}

sheets::Design markedDesign() {
    return {.sections = {{sheets::Kind::ChoiceRows, 40}}};
}

sheets::Design matchedDesign() {
    return {.printedNumber = {},
            .identity = sheets::Identity::None,
            .sections = {{.kind = sheets::Kind::ChoiceColumns, .count = 85, .options = 5}},
            .locatingMarks = false,
            .heavyFrames = false};
}

Batch generateBatch(const sheets::Design& design, const std::filesystem::path& folder) {
    std::filesystem::create_directories(folder);
    std::vector<std::future<std::wstring>> written;
    for (unsigned seed = 1; seed <= kPupils; ++seed)
        written.push_back(std::async(std::launch::async, writeSheet, design, folder, seed));
    Batch batch{.model = modelOf(design)};
    for (std::future<std::wstring>& file : written)
        batch.files.push_back(file.get());
    return batch;
}

Batch loadBatch(const std::filesystem::path& folder, const cv::RotatedRect& frame) {
    const std::string modelFile = folder / "model.jpg";
    Batch batch{qvListImages(lwFromNativePath(folder.native())),
                makeModelPaper(qvReadImageColor(modelFile), {frame}, loadDrawnObjects(folder / "draw.json"),
                               QV_MARKING_MODE_TRACELESS)};
    std::erase(batch.files, lwFromNativePath(modelFile));
    if (batch.files.empty())
        throw std::runtime_error(folder.string() + " holds no sheets");
    return batch;
}
