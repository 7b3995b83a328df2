#include "workflow/standard_paper.h"

LwGuarded<QvExamInfo> qvExamInfo;
LwGuarded<QvPaperInfo> qvServerStandardPaper;
std::atomic<bool> qvStandardFromService = false;
LwGuarded<QvPaperInfo> qvStandardPaper;
LwGuarded<cv::Mat> qvStandardImage;
LwGuarded<std::vector<cv::Mat>> qvPageImages;
LwGuarded<std::vector<cv::RotatedRect>> qvPageImagePos;

void qvClearFramedPages() {
    qvPageImages.set({});
    qvPageImagePos.set({});
}

void qvClearStandardPaper() {
    qvServerStandardPaper.set({});
    qvStandardFromService = false;
    qvStandardPaper.set({});
    qvStandardImage.set({});
}
