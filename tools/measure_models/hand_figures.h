// What the readers of handwriting made of each number and score, and the figures that sum it up.
#pragma once

#include <string>
#include <vector>

enum class ScoreKind { Single, Double };

// Where a reading came from, for looking it up on the saved sheets and the tile sheet.
struct Origin {
    int sheet = 0;
    int place = 0;             // the box on its sheet, from 0; for a number 0
    std::vector<int> columns;  // of the tiles on the tile sheet, in reading order
};

struct NumberReading {
    std::string truth;
    std::string read;  // a digit, " " or "?" a cell
    bool flagged = true;
    Origin origin;
};

struct ScoreReading {
    ScoreKind kind = ScoreKind::Single;
    std::string truth;
    std::string read;  // the reader's label, for the misreads
    double score = 0;
    bool crossed = false;
    bool flagged = true;
    Origin origin;

    bool right() const;
};

struct Costs {
    double cellMs = 0;
    int cells = 0;
    double singleBoxMs = 0;
    int singleBoxes = 0;
    double doubleBoxMs = 0;
    int doubleBoxes = 0;
    double sheetMs = 0;
    int sheets = 0;
};

struct HandReadings {
    std::vector<NumberReading> numbers;
    std::vector<ScoreReading> scores;
    int failedSheets = 0;
    Costs costs;
};

// One line a figure, with its goal; true when every goal is met.
bool printFigures(const HandReadings& readings);

// Every wrong digit and score, truth first.
void printMisreads(const HandReadings& readings);
