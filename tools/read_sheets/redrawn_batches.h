// The real scans read through model papers whose areas are drawn as a hurried operator draws them: reaching past
// their options, cutting into them, or taking in a row of the next area.
#pragma once

#include <opencv2/core/types.hpp>

#include <filesystem>
#include <string>
#include <vector>

#include "read_sheets/model_paper.h"
#include "read_sheets/print_run_batches.h"

struct Redrawing {
    std::string name;
    std::vector<DrawnObject> objects;
};

// The areas `drawn` drawn again in each of those ways.
std::vector<Redrawing> redrawings(const std::vector<DrawnObject>& drawn);

// The real scans as they are, read through their model drawn so. Throws std::runtime_error when an area is not found.
PrintRunBatch redrawnBatch(const std::filesystem::path& forms, const cv::RotatedRect& frame,
                           const Redrawing& redrawing);
