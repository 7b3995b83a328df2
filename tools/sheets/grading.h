// Runs the recognition driver on made-up sheets and holds what it reads against their truth.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "sheets/sheets.h"

namespace sheets {

enum class Item { Sheet, Identity, Choice, PaperNumber, AbsentMark, StripCell, RightWrong, Score, Symbol };

const char* nameOf(Item item);

struct Tally {
    int right = 0;
    int rightButDoubted = 0;
    int flagged = 0;  // refused, or wrong with a doubt flag
    int wrong = 0;    // without a doubt flag: the kind that hurts a pupil

    int total() const { return right + rightButDoubted + flagged + wrong; }
};

struct Grades {
    std::map<Item, Tally> tallies;
    std::vector<std::string> mistakes;  // one line for each that is not right

    Grades& operator+=(const Grades& other);
};

// Reads a sheet with locating marks as the program would, once the trained models are loaded.
// A design that needs a model paper gets its own blank form as one.
Grades grade(const Design& design, const Sheet& sheet);

}  // namespace sheets
