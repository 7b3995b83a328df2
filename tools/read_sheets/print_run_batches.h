// Batches that a model paper meets in other schools' hands: later print runs of its form, grids partly hidden,
// and pages that are not its own. Each sheet is a file with its true answers, or with none for a foreign page.
#pragma once

#include <opencv2/core/mat.hpp>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "paper/paper_info.h"
#include "read_sheets/model_paper.h"

struct TrueSheet {
    std::wstring file;
    std::vector<std::wstring> answers;  // of the choice questions in the model's order
    bool foreign = false;               // must be refused
    std::wstring what;                  // how it was made
    int dpi = 200;                      // of the scan, which its floor scales down from
};

struct PrintRunBatch {
    std::string name;
    QvPaperInfo model;
    std::vector<TrueSheet> sheets;
    std::wstring drawing = {};  // how the model paper came about, when it is not simply given
};

// How a print run differs from the model's: scales on each axis and perspective, as shares of the page.
struct PrintRun {
    double scaleX = 1;
    double scaleY = 1;
    double tiltX = 0;
    double tiltY = 0;

    static PrintRun random(unsigned seed);
    std::wstring text() const;
};

cv::Mat printedAgain(const cv::Mat& scan, const PrintRun& run);

// The real forms' model paper: their model scan framed as `frame`, with the areas `drawn` on it. Throws
// std::runtime_error when one of them is not found.
QvPaperInfo realModel(const std::filesystem::path& forms, const cv::RotatedRect& frame,
                      const std::vector<DrawnObject>& drawn);

// A real scan's answers, a question a line.
std::vector<std::wstring> readAnswers(const std::filesystem::path& path);

// The rectangle with its left, top, right and bottom sides moved outwards by so many pixels, inwards when negative.
cv::Rect movedOut(const cv::Rect& rect, const cv::Vec4i& out);

// How the operator draws a generated form's questions on its model paper: on the blank form or on the first pupil's
// sheet, and how many pixels further out than a close drawing each side of an area lies (left, top, right, bottom;
// inwards when negative).
struct ModelDrawing {
    bool filledIn = false;
    cv::Vec4i out = {};
};

// Generated sheets of a form without marks: each pupil's sheet in a print run of its own, and foreign pages. The form
// is one of those that print_runs names. A form whose questions are drawn has them drawn as `drawing` says.
PrintRunBatch generatedBatch(const std::string& name, const std::filesystem::path& folder, int pupils,
                             const ModelDrawing& drawing = {});

// Real scans: `folder` holds model.jpg, draw.json and sheets with a .txt of answers each; `frame` is the model's page.
PrintRunBatch realBatch(const std::filesystem::path& forms, const cv::RotatedRect& frame,
                        const std::filesystem::path& folder, int runsPerSheet);

// The real scans and their print runs as other scanners save them: at 100, 150 and 300 dpi, and in black and white
// only, as a 1-bit mode does; a batch for each setting, with a sheet whose first rows are hidden, a page of twice the
// rows in the same frame and a blank page.
std::vector<PrintRunBatch> resolutionBatches(const std::filesystem::path& forms, const cv::RotatedRect& frame,
                                             const std::filesystem::path& folder, int runsPerSheet);

// A batch as other scanners save it: each setting of resolutionBatches up to the 200 dpi that it was made at.
std::vector<PrintRunBatch> rescannedBatches(const PrintRunBatch& batch, const std::filesystem::path& folder);

// The real scans and their print runs as a faulty scanner saves them: with streaks down them, black or grey, folded
// down or across, and out of focus, at 200 and at 100 dpi; a batch for each fault, with a blank page and another form.
std::vector<PrintRunBatch> scannerBatches(const std::filesystem::path& forms, const cv::RotatedRect& frame,
                                          const std::filesystem::path& folder, int runsPerSheet);

// The real scans as they are, upside down, turned by 1.5, by 5 and by 7 or 8 degrees either way, shifted and
// scaled, in colour and grey, scanned at `dpi`.
PrintRunBatch turnedBatch(const std::filesystem::path& forms, const cv::RotatedRect& frame,
                          const std::filesystem::path& folder, int dpi);
