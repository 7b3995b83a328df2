// Finds and classifies the ticks, crosses and strokes that a teacher wrote in red.
#pragma once

#include <opencv2/core/mat.hpp>

#include <vector>

#include "paper/paper_info.h"

// Loads "comment_symbol.xml" from the program folder; call it before any recognition starts.
bool qvCommentSymbolInit();

// Classifies one crop of the red-ink map; leaves `symbol` alone on failure.
bool qvCommentSymbolClassify(QvCommentSymbol& symbol, const cv::Mat& gray);

// The symbols of the colour page, but for red ink on the paper's machine-read areas.
bool qvCommentSymbolDiscern(std::vector<QvCommentSymbol>& symbols, const cv::Mat& img, const QvPaperInfo& paper);
