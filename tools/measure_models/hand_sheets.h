// The sheets of the measurement, and reading one through the driver as a sheet of a batch is read.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "hand_figures.h"
#include "hand_tiles.h"
#include "marked_form.h"
#include "paper/discern_params.h"
#include "paper/paper_info.h"
#include "support/temp_folder.h"

constexpr QV_MARKING_MODE kHandsMode = QV_MARKING_MODE_TRACED;

struct Material {
    std::vector<Tile> tiles;
    std::vector<Writing> numbers;
    ScoreDeal scores;
    cv::Mat3b page;  // the blank form at 100 dpi
    cv::RotatedRect frame;
    cv::Point origin;  // of the joined page in `page`
    int scoreMargin = kScoreMargin;
    int drawnMargin = kDrawnMargin;  // of the objects drawn on the model paper
    Cut cut = Cut::None;
    int blackBelow = 0;  // of the scanner; 0 scans in colour
};

struct Examination {
    FormLayout layout;
    QvDiscernParams params;
    QvPaperInfo model;
};

// A number and the scores of one kind of box.
struct SheetPlan {
    const Examination* examination = nullptr;
    int number = 0;
    std::vector<int> scores;  // into the deal of the examination's kind
};

// Scans are read from files, as a batch's are: in the folder to save in, or else in one that goes away.
class ScanFolder {
public:
    explicit ScanFolder(const std::string& saveTo);

    // Returns the file's path.
    std::wstring write(const std::string& name, const std::vector<uchar>& bytes) const;

    // Only when saving.
    void keep(const std::string& name, const cv::Mat& picture) const;

private:
    bool saving_;
    std::optional<TempFolder> temporary_;
    std::filesystem::path path_;
};

// The joined page with the cells and boxes that were found on it, when saving.
void keepFound(const ScanFolder& folder, const std::string& name, const cv::Mat& joined, const QvPaperInfo& paper);

// Writes, scans and reads the sheet, and adds what was read to `readings`.
void readSheet(HandReadings& readings, const SheetPlan& plan, const Material& material, const ScanFolder& folder);
