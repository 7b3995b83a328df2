// Thousands of different sheets for the price of a few dozen: each joins the top of one printed sheet, with its
// pupil's number, to the answers of another.
#pragma once

#include <map>

#include "sheets/sheets.h"

class PupilSheets {
public:
    struct Scan {
        std::string jpeg;
        std::wstring reading;
    };

    // No two are alike.
    Scan next();

    // Reads a joined page image as the service's markers would be shown it.
    std::wstring readingOfJoined(const std::string& jpeg);

private:
    const sheets::Sheet& printed(unsigned seed);

    std::map<unsigned, sheets::Sheet> printed_;
    unsigned count_ = 0;
};
