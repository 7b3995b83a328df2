// Recognises a sheet of the batch and makes it the one that the operator checks.
#pragma once

#include <opencv2/core/mat.hpp>

#include <string>

// How many sheets a pass tries before it gives up: the first ones may be blank or badly fed.
constexpr unsigned kSheetsTried = 5;

// Shows the first sheet from `index` on that is not done yet, and closes the wait box.
void qvPostRecognisePaper(unsigned index);

// On the work-flow thread; both close the wait box.
bool qvRecognisePaperThreadFunction(unsigned index);
void qvRecogniseFirstPapers();

// The joined pages go with their sheet, so that a single upload files away the sheet that it has sent.
void qvSetShownSheet(unsigned index, const cv::Mat& joined);

// Reads the shown sheet again in the selected examination's marking mode, without a model paper.
void qvRereadShownPaper();

// Tells the operator in the wait box which sheet is being read.
void qvPostRecognisingText(unsigned index);

// Hands the shown paper to the operator to check. The warning, unless it is empty, replaces the wait box.
void qvPresentShownPaper(const std::wstring& warning);

inline constexpr wchar_t kBackAtFirstSheet[] = L"已回到第一张";
