// QR codes read in 8-bit grey images, and the three kinds of QR text that a sheet carries.
// `level` is a QV_CODE_EFFORT, `kinds` a set of QV_STUDENT_ID_TYPE bits.
#pragma once

#include <string_view>
#include <vector>

#include "ocr/codes/code_search.h"

bool qvQrCodeDecodeByFinder(std::vector<QvCodeResult>& results, const cv::Mat& gray);
bool qvQrCodeDecodeByDll(std::vector<QvCodeResult>& results, const cv::Mat& gray);

// Our decoder, then the plug-in, then both on the enlarged image, until something is found or the level is spent.
bool qvQrCodeDiscern(std::vector<QvCodeResult>& results, const cv::Mat& gray, int level);

// Each result's area is `rect` clipped to the image. A rectangle outside the image leaves `results` as they are.
bool qvQrCodeDiscernInRect(std::vector<QvCodeResult>& results, const cv::Mat& gray, cv::Rect rect, int level);

// Also true for an empty text.
bool qvIsAllDigits(std::wstring_view text);

// "1234" or "A1234" in the header of the joined page image. On failure only the code's text is cleared.
bool qvPaperNumberQrCodeDiscern(const cv::Mat& gray, QvCodeResult& code);

// "EXAM1234" or "E1234" anywhere in the image. On failure only the code's text is cleared.
bool qvExamQrCodeDiscern(const cv::Mat& gray, QvCodeResult& code);

// "1234", or the regional "Q1234", which is stored without its letter. Writes the type and the code, also on failure.
bool qvStudentIdQrCodeDiscernInRect(const cv::Mat& gray, QvStudentIdInfo& id, cv::Rect rect, int kinds);

// The same without a model paper: searches the two places where pupils stick their labels.
bool qvStudentIdQrCodeDiscern(const cv::Mat& gray, QvStudentIdInfo& id, int kinds);
