// Makes a model paper from a scan the way the operator does: recognised or framed, then drawn on.
#pragma once

#include <opencv2/core/mat.hpp>

#include <string>
#include <vector>

#include "paper/marking_mode.h"
#include "paper/paper_info.h"
#include "workflow/editing/object_info.h"

struct DrawnObject {
    cv::Rect rect;  // in the joined image of the model
    QvObjectInfo info;
};

// From a JSON array of {"type", "rect": [x, y, w, h], "horizontal", "number", "options": "ABCD"}.
// Throws std::runtime_error when the text is anything else.
std::vector<DrawnObject> parseDrawnObjects(const std::string& json);

// The same from a file; none for an empty path.
std::vector<DrawnObject> loadDrawnObjects(const std::string& path);

// From "CX,CY,W,H,ANGLE". Throws std::invalid_argument when the text is anything else.
cv::RotatedRect parseFrame(const std::string& text);

// Without frames the scan's pages are found by their marks. Throws std::runtime_error with the message
// that the operator would get.
QvPaperInfo makeModelPaper(const cv::Mat& scan, const std::vector<cv::RotatedRect>& frames,
                           const std::vector<DrawnObject>& objects, QV_MARKING_MODE mode);
