// The examination that real handwriting is measured on: a row of cells for a student number and a few score boxes,
// printed into a band of a scanned form that holds nothing else. Rectangles are pixels of the joined page, 100 dpi.
#pragma once

#include <opencv2/core/mat.hpp>

#include <vector>

#include "read_sheets/model_paper.h"

enum class BoxKind { Single, Double };

struct FormLayout {
    BoxKind kind = BoxKind::Single;
    cv::Rect numberCells;         // the ruled row, its lines included
    std::vector<cv::Rect> boxes;  // to the outside of their frames, in reading order
};

constexpr int kNumberCells = 12;
// Pixels around a score's tile, on the narrower side of its cell.
constexpr int kScoreMargin = 6;
constexpr int kDrawnMargin = 6;  // the operator draws a little outside the print
constexpr int kMostDrawnMargin = 40;

// The side of every score box and of the number's row that the scan's edge has cut off, white beyond it as the
// joined page is.
enum class Cut { None, Left, Right, Top, Bottom };
constexpr double kCutShare = 0.4;  // of a box or of the row's height, across the cut side
constexpr double kCutCells = 1.4;  // off the row's end

// What a pupil and a marker wrote: tiles of digits, a cell or box each.
struct Marks {
    std::vector<cv::Mat3b> numberDigits;
    std::vector<std::vector<cv::Mat3b>> scores;  // tens first
    int scoreMargin = kScoreMargin;
    Cut cut = Cut::None;
};

// The print alone, on any page. A score box at `box`, to the outside of its frame and as large as `boxSize`, and the
// places inside its frame to write into, tens first.
cv::Size boxSize(BoxKind kind);
std::vector<cv::Rect> scoreCells(const cv::Rect& box, BoxKind kind);
void printBox(cv::Mat3b& page, const cv::Rect& box, BoxKind kind);
// The row of a number's cells, its lines included, and each cell from line to line.
cv::Size numberRowSize();
std::vector<cv::Rect> numberCells(const cv::Rect& row);
void printNumberCells(cv::Mat3b& page, const cv::Rect& row);

// The band has room for so many boxes of either kind.
int maxBoxes();

// The widest margin that leaves a score's tile a pixel.
int maxScoreMargin();

// Throws std::invalid_argument for more boxes than the band holds.
FormLayout formLayout(BoxKind kind, int boxes);

// What the operator draws on the model paper: the number over its cells, each box over its frame, so many pixels
// of the page at 100 dpi outside the print.
std::vector<DrawnObject> drawnObjects(const FormLayout& layout, int margin);

// Where the joined page starts in the scan shrunk to 100 dpi. The form is printed upright, so a frame must be too:
// throws std::invalid_argument for one that is turned.
cv::Point joinedOrigin(const cv::RotatedRect& frame, int scanDpi);

// `page` is the scanned form at 100 dpi; empty marks give the form as printed.
cv::Mat3b composeSheet(const cv::Mat3b& page, cv::Point origin, const FormLayout& layout, const Marks& marks);

// The composed page as a scanner of 200 dpi hands it over: enlarged, in a colour JPEG of quality 90. One set to black
// and white takes grey levels below `blackBelow` for black and all others for white; 0 keeps the colours.
std::vector<uchar> scanSheet(const cv::Mat3b& composed, int blackBelow = 0);
