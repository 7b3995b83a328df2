// Made-up answer sheets with their true readings: describe a design, fill it in, imitate the scanner.
//
//     const sheets::Design design;  // A4: paper number, student-number grid, 20 choices, 3 score boxes
//     const sheets::Sheet sheet = sheets::make(design, sheets::randomAnswers(design, 7), {.dpi = 200, .skew = 2});
//     sheet.save(folder / "7.jpg");  // reads as sheet.truth
//
// Equal arguments give equal pixels, on any thread. Lengths are pixels of the joined page image, 100 to the inch.
#pragma once

#include <opencv2/core/mat.hpp>

#include <filesystem>
#include <string>
#include <vector>

#include "paper/marking_mode.h"
#include "paper/paper_info.h"
#include "sheets/canvas.h"

namespace sheets {

// Every page measures this in the joined page image, where the pages lie side by side.
constexpr int kPageWidth = 800;
constexpr int kPageHeight = 1144;

constexpr int kStripCells = 10;

// An A3 side holds two pages, left and right of the fold. A scan of both sides has one above the other.
enum class Format { A4, A4BothSides, A3, A3BothSides };

enum class Identity {
    None,
    FilledNumber,
    ClassSeatAcross,  // read in marking modes 0 and 4, or through a model paper
    ClassSeatDown,
    QrCode,
    RegionalQrCode,
    Handwritten,  // read only through a model paper
    Barcode,      // read only through a model paper
};

enum class Kind {
    ChoiceRows,
    ChoiceColumns,
    Written,      // an answer area: a subjective question
    Scored,       // an answer area with a score box: the box is the question
    RightWrong,   // a box that the teacher marks on the left or the right; read only through a model paper
    ErrorStrips,  // no questions, but strips of ten cells
};

// Where a choice's options have their letters: inside them, nowhere (the form says which is which), or just before
// each.
enum class Letters { Inside, None, Before };

struct Section {
    Kind kind = Kind::ChoiceRows;
    int count = 1;
    int options = 4;        // of a choice question; two are "T" and "F"
    bool multiple = false;  // several options may be right
    int circle = 0;         // the diameter of round options, as other schools print them; 0 prints boxes
    int rowsPerBox = 5;     // of choice rows, numbered down each column of a box
    Letters letters = Letters::Inside;
    bool shadedRows = false;  // every other row of choice rows on a grey band, to lead the eye along it
    double oval = 1;          // how much wider than high round options are: ovals on some forms
    bool framed = true;       // a box is printed around each block of questions, as most forms have

    std::wstring_view labels() const {
        return options == 2 ? L"TF" : std::wstring_view(L"ABCDEFGHIJ").substr(0, options);
    }
};

struct Design {
    Format format = Format::A4;
    std::wstring title = L"第一学期期中考试　八年级数学";
    std::wstring printedNumber = L"2026001";  // the digits in the paper-number box; empty for no box
    std::wstring qrText = {};                 // a paper number ("A123") or examination code ("EXAM123") in the header
    Identity identity = Identity::FilledNumber;
    int identityDigits = 8;  // not for class and seat
    std::vector<Section> sections = {{Kind::ChoiceRows, 20}, {Kind::Scored, 3}};
    bool doubleScoreBoxes = false;
    bool locatingMarks = true;  // without them a sheet is located by matching a model paper
    bool heavyFrames = true;    // around the questions, which are otherwise found only through a model paper
    bool thinHeader = false;    // the title alone above the questions, as forms with columns of many rows print it
    Ink print = kPrint;         // some schools print their forms in a colour that the pencil stands out from

    int sides() const { return format == Format::A4 || format == Format::A3 ? 1 : 2; }
    int pages() const { return format == Format::A4 || format == Format::A4BothSides ? sides() : 2 * sides(); }
    int areaPoints() const { return doubleScoreBoxes ? 25 : 12; }

    // How it is meant to be read.
    QV_MARKING_MODE mode() const;
    bool needsModel() const;
};

// What pupil and teacher put on a sheet. Whatever is empty or missing stays blank.
struct Answers {
    std::wstring identity = {};  // "20240117", or class and seat as "03 27"
    bool absent = false;
    std::vector<std::wstring> questions = {};   // in order: "B", "AC", "T", a score such as "7.5"
    std::vector<std::wstring> symbols = {};     // one for each answer area: "v", "x", "/", "\\", "vx" or "?"
    std::vector<std::vector<int>> strips = {};  // the marked cells of each strip, from 0
    bool sloppy = false;                        // faint and partial fills, and erasures
    unsigned seed = 0;                          // of the handwriting
};

// The defaults are a flawless scanner.
struct Scanner {
    int dpi = 100;
    double skew = 0;         // degrees, clockwise
    int quarterTurns = 0;    // clockwise; 2 is upside down
    bool backFirst = false;  // the sheet lay face down
    double scale = 1;
    cv::Point2d shift = {};
    double blur = 0;   // standard deviation
    double noise = 0;  // standard deviation in grey levels
    int paperGray = 255;
    int jpegQuality = 95;
    unsigned seed = 0;  // of the noise
    // Another print run of the form: its scale across and down, and its perspective, as shares of the scan's size.
    // `truth.pages` does not follow it.
    cv::Point2d printScale = {1, 1};
    cv::Point2d printTilt = {};
};

struct Sheet {
    std::vector<uchar> jpeg;
    cv::Mat image;  // BGR, as it comes out of the JPEG

    // What a perfect reader returns, which can also serve as a model paper. `pages` lie in `image`, all else in the
    // joined page image of an unscaled scan.
    QvPaperInfo truth;

    void save(const std::filesystem::path& path) const;
};

// What a scan looks like when the form was printed at another scale on each axis and a little in perspective,
// about the middle of the scan.
cv::Mat printedAgain(const cv::Mat& scan, cv::Point2d scale, cv::Point2d tilt);

// A grey scan as a 1-bit mode that spreads grey into dots saves it: each pixel black or white, and what that leaves
// over or under its grey goes on to the pixels right of it and below, so that an area's share of black dots follows
// its grey.
cv::Mat dithered(const cv::Mat& grey);

// Throws std::invalid_argument when the sections do not fit on the pages.
Sheet make(const Design& design, const Answers& answers = {}, const Scanner& scanner = {});

// The same without a scanner: `image` is the flawless joined page image, for readers that start from one.
Sheet makeJoined(const Design& design, const Answers& answers = {});

// Designs of every format, identity and section kind, all with locating marks and heavy frames.
Design randomDesign(unsigned seed);

// A pupil who was present, and is sloppy.
Answers randomAnswers(const Design& design, unsigned seed);

// 100, 200 or 300 dpi, either way up, up to 3 degrees of skew and 3 % of scale, with blur, noise and grey paper.
Scanner randomScanner(unsigned seed);

// One feeder keeps its settings and its pile the right way up; only the paper's path varies.
Scanner batchScanner(unsigned seed);

}  // namespace sheets
