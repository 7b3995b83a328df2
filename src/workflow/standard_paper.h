// The selected examination and its model paper, shared by the window and the work-flow thread.
// An image stored here is never drawn on afterwards, so a copy may share its pixels.
#pragma once

#include <opencv2/core/mat.hpp>

#include <atomic>
#include <vector>

#include "foundation/guarded.h"
#include "paper/paper_info.h"
#include "service/exam_info.h"

extern LwGuarded<QvExamInfo> qvExamInfo;

// The model paper as the service holds it, when qvStandardFromService says that it holds one.
extern LwGuarded<QvPaperInfo> qvServerStandardPaper;
extern std::atomic<bool> qvStandardFromService;

// The paper that is shown and that the batch is recognised against, and its joined pages.
extern LwGuarded<QvPaperInfo> qvStandardPaper;
extern LwGuarded<cv::Mat> qvStandardImage;

// The pages framed by hand so far, front first, and their frames on the scan.
extern LwGuarded<std::vector<cv::Mat>> qvPageImages;
extern LwGuarded<std::vector<cv::RotatedRect>> qvPageImagePos;

void qvClearFramedPages();
// Forgets the model paper, the service's included.
void qvClearStandardPaper();
