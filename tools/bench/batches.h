// The sheets that are timed: colour JPEG files of 200 dpi, each batch with its model paper.
#pragma once

#include <filesystem>

#include "read_sheets/sheet_reader.h"
#include "sheets/sheets.h"

struct Batch {
    std::vector<std::wstring> files;
    QvPaperInfo model;

    SheetReader reader() const { return {QV_MARKING_MODE_TRACELESS, &model}; }

    // The files over and over, as many as asked for.
    std::vector<std::wstring> repeated(size_t count) const;
};

// A4 with locating marks, a filled number and 40 choices.
sheets::Design markedDesign();
// A4 without marks, with 85 choices of five options.
sheets::Design matchedDesign();

Batch generateBatch(const sheets::Design& design, const std::filesystem::path& folder);

// Real scans: the folder's "model.jpg", framed and with the objects of its "draw.json" drawn on it, and all its other
// images. See read_sheets.
Batch loadBatch(const std::filesystem::path& folder, const cv::RotatedRect& frame);
