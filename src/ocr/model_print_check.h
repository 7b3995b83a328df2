// Whether the questions located on a sheet stand on the same print as the model paper's. Another form can share a
// header and a frame, and its grid then gives "questions" anywhere; its print says what it is.
#pragma once

#include <opencv2/core/mat.hpp>

#include <optional>

#include "paper/paper_info.h"

// `located` are the model's `wanted` choice questions at this sheet's positions, in the same order. Marks each
// whose surroundings do not show the model's print, or that is followed by an option where the model has none, as
// doubtful, and returns the share, 0 to 1, of those that show the print among those that show any print at all: 0
// when no more than half of all of them show it, when the sheet's grid goes on at the same pitch where most of the
// model's columns of questions end or beside its last column, or ends before them, when the questions at an edge of the
// model's grid show their print beyond it where the model's page is bare, when most steps from one located question to
// the next are off the model's, when the model's runs show gaps of nothing printed, when most questions lack the ring
// of their first or last option, when a block of them shows the numbers of other questions of the model beside them,
// or when a grey sheet's print is far fainter than the model's. None when the model
// keeps no page images to compare with, or has no print around its questions. `scan` tells what the sheet's scan was: a
// 1-bit scan's print may have broken up.
struct QvScanLook {
    QvScanKind kind = QvScanKind::Grey;
    double softening = 0;  // pixels of the page image by which a dotted scan was softened; 0 for any other
};
// `bare`, where given, gets the places in `located` of those that show nothing printed at all.
std::optional<double> qvDoubtQuestionsOffModelPrint(std::vector<QvQuestionInfo>& located,
                                                    const std::vector<QvQuestionInfo>& wanted, const cv::Mat& gray,
                                                    const QvPaperInfo& model, QvScanLook scan,
                                                    std::vector<std::size_t>* bare = nullptr);
