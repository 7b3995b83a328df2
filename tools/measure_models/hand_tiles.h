// Real handwritten digits, cut from a sheet of tiles, and how they are dealt out into numbers and scores.
#pragma once

#include <opencv2/core/mat.hpp>

#include <string>
#include <vector>

struct Tile {
    cv::Mat3b image;
    int digit = 0;
    int column = 0;  // on the sheet: neighbouring columns come from one writer
};

// One number or score as written: indices of tiles, in the order they are read.
using Writing = std::vector<int>;

struct ScoreDeal {
    std::vector<Writing> singles;
    std::vector<Writing> doubles;  // tens first
};

// The sheet is ten rows of square tiles, row n showing the digit n. Throws std::runtime_error for any other shape.
std::vector<Tile> cutTiles(const cv::Mat3b& sheet);

// Numbers of `length` digits from all writers mixed, each tile once; the last number is made up with tiles from the
// first when the count does not come out even.
std::vector<Writing> dealNumbers(const std::vector<Tile>& tiles, int length);

// A third of the tiles are the tens of double boxes, a third their units and a third single boxes, each tile once.
// Markers write no leading zero, so only units and single boxes get the zeros.
ScoreDeal dealScores(const std::vector<Tile>& tiles);

std::string truthOf(const Writing& writing, const std::vector<Tile>& tiles);
