// The form that carries one recognised sheet to the service. It holds no image data: every picture field, those
// named "...Base64" too, is the URL of the stored sheet image, mostly with a crop.
#pragma once

#include "paper/paper_info.h"
#include "service/exam_info.h"
#include "service/wire/request.h"

// The stored image of a sheet.
struct QvSheetImage {
    std::string url;
    cv::Rect bound;  // around all its pages
};

QvRequest qvSheetResultRequest(const QvStation& station, const QvExamInfo& exam, const QvPaperInfo& paperInfo,
                               const std::string& imageUrl);

void qvAddSheetIdentity(QvForm& form, const QvExamInfo& exam, const QvPaperInfo& paper, const QvSheetImage& image);

// The coding of every doubt field but "examNoDoubt", which is 1 or 0.
constexpr const char* qvDoubtText(bool doubtful) {
    return doubtful ? "2" : "1";
}
