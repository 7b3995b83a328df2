// A sheet in the making: each part prints itself, has its answers filled in and adds them to the truth.
#pragma once

#include "sheets/flow.h"
#include "sheets/pen.h"
#include "sheets/pencil.h"
#include "sheets/sheets.h"

namespace sheets {

constexpr double kHairline = 1;
constexpr double kRule = 1.2;        // light enough for the box search to pass over
constexpr double kHeavyFrame = 3.2;  // 2.3 points; the box search needs 2

constexpr Type kQuestionNumber = {.size = 11, .align = Align::Center};

// "AB" as the texts "A" and "B".
std::vector<std::wstring> eachOf(std::wstring_view labels);

template <typename Entry>
Entry entryOrBlank(const std::vector<Entry>& entries, size_t index) {
    return index < entries.size() ? entries[index] : Entry();
}

// Clears the doubts that a new record starts with.
template <typename Record>
Record located(Record record) {
    record.locationDoubt = record.unsure = false;
    record.locationQuality = record.confidence = 1;
    return record;
}

struct Form {
    Form(const Design& sheetDesign, const Answers& sheetAnswers, int zoom);

    double boxWeight() const { return design.heavyFrames ? kHeavyFrame : kHairline; }

    // Appends the next question, numbered and with its answer, to the truth.
    QvQuestionInfo& addQuestion(QV_QUESTION_TYPE type, cv::Rect pos, double fullScore);

    // Prints `labels`, one to a bubble where `letters` puts them, and fills those that are in `answer`. Round
    // bubbles are circles within the rectangles.
    std::vector<cv::Rect> bubbles(cv::Rect first, cv::Point step, std::wstring_view labels, std::wstring_view answer,
                                  bool round = false, Letters letters = Letters::Inside);

    QvCodeResult qrCode(const std::wstring& text, cv::Point origin);

    const Design& design;
    const Answers& answers;
    Canvas canvas;
    Flow flow;
    Pencil pencil;
    Pen pupil;
    Pen teacher;
    QvPaperInfo truth;
    size_t answerAreas = 0;  // printed so far
};

void printMargins(Form& form);
void printHeader(Form& form);
void printIdentity(Form& form);
void printChoiceRows(Form& form, const Section& section);
void printChoiceColumns(Form& form, const Section& section);
void printAnswerAreas(Form& form, const Section& section);
void printRightWrongBoxes(Form& form, const Section& section);
void printErrorStrips(Form& form, const Section& section);

}  // namespace sheets
