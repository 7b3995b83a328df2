// The recognition driver: from a scan to a filled QvPaperInfo. Any number of threads may read sheets
// against one model paper at once; of the model, only the matchers' guarded history changes.
#pragma once

#include <opencv2/core/mat.hpp>

#include <string>
#include <vector>

#include "ocr/image_file.h"
#include "paper/discern_params.h"
#include "paper/marking_mode.h"
#include "paper/paper_info.h"
#include "paper/task_state.h"

// A scan as the readers see it, and what kind it is: a 1-bit scan is read in one channel however it was loaded, and one
// whose grey was spread into dots is softened into that grey.
struct QvReadableScan {
    cv::Mat image;
    QvScanKind kind;
    double softening = 0;  // pixels: the standard deviation that a dotted scan was softened by
};
QvReadableScan qvReadableScan(const cv::Mat& scan);

QV_TASK_STATE qvDiscernPaperFile(const std::wstring& path, cv::Mat& joined, QvPaperInfo& paper,
                                 const QvDiscernParams& params, QV_MARKING_MODE mode, const QvPaperInfo* model,
                                 bool useModel);

// Locates the pages of a colour scan, joins them upright at 100 dpi and reads them. The model always
// decides how pages are located; the join and the readers see it only with `useModel`.
// On failure `paper` keeps what was read until then. `paper` and `model` must be different records.
QV_TASK_STATE qvDiscernPaper(const cv::Mat& image, cv::Mat& joined, QvPaperInfo& paper, const QvDiscernParams& params,
                             QV_MARKING_MODE mode, const QvPaperInfo* model, bool useModel);

// Reads a sheet whose pages are located and joined already.
QV_TASK_STATE qvDiscernPaperInfo(QvPaperInfo& paper, const cv::Mat& joined, const QvDiscernParams& params,
                                 QV_MARKING_MODE mode, const QvPaperInfo* model);

// Lays colour pages that the operator framed side by side and reads them.
QV_TASK_STATE qvDiscernPageImages(const std::vector<cv::Mat>& pageImgs, cv::Mat& joined, QvPaperInfo& paper,
                                  const QvDiscernParams& params, QV_MARKING_MODE mode, const QvPaperInfo* model);

// Looks for the examination's QR code in a scan whose model paper is not known yet.
bool qvPreDiscernPaperNumberQrCode(QvPaperNumberInfo& number, const cv::Mat& image, const QvDiscernParams& params);
