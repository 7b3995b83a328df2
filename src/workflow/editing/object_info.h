// What the operator says a drawn rectangle holds.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "paper/marking_mode.h"

enum QV_OBJECT_TYPE : int {
    QV_OBJECT_FILLED_NUMBER = 0,
    QV_OBJECT_QR_NUMBER = 1,
    QV_OBJECT_BARCODE_NUMBER = 2,
    QV_OBJECT_HANDWRITTEN_NUMBER = 3,
    QV_OBJECT_ROOM_SEAT = 4,
    QV_OBJECT_SINGLE_CHOICE = 5,
    QV_OBJECT_MULTIPLE_CHOICE = 6,
    QV_OBJECT_SUBJECTIVE = 7,
    QV_OBJECT_SCORE_BOX = 8,
    QV_OBJECT_RIGHT_WRONG_BOX = 9,
    QV_OBJECT_ABSENT_MARK = 10,
};

struct QvObjectInfo {
    QV_OBJECT_TYPE type = QV_OBJECT_SINGLE_CHOICE;
    bool horizontal = false;  // the options of one question, or the cells of a number, lie side by side
    int number = 5;           // of questions, digits or cells
    int itemNumber = 4;       // options of each
    std::vector<std::wstring> itemTexts{L"A", L"B", L"C", L"D"};
};

constexpr bool qvIsChoiceObject(QV_OBJECT_TYPE type) {
    return type == QV_OBJECT_SINGLE_CHOICE || type == QV_OBJECT_MULTIPLE_CHOICE;
}

// Empty for an unknown type.
std::wstring qvObjectTypeText(QV_OBJECT_TYPE type);
// The warning for a rectangle that holds no such object.
std::wstring qvObjectNotFoundText(QV_OBJECT_TYPE type);
// An unknown text is a subjective area.
QV_OBJECT_TYPE qvObjectTypeFromText(std::wstring_view text);

// The types that make sense for an examination, in the order they are offered.
std::vector<QV_OBJECT_TYPE> qvOfferedObjectTypes(QV_MARKING_MODE mode);

// One option a line: the ten digits for a filled number, else letters from "A".
std::wstring qvDefaultItemLines(QV_OBJECT_TYPE type, int itemNumber);
// The lines, cut or padded with empty texts to the number of options.
std::vector<std::wstring> qvItemTextsFromLines(std::wstring_view lines, int itemNumber);
// One text a line, as the two above write them.
std::wstring qvItemTextsToLines(const std::vector<std::wstring>& texts);
