// From frames drawn on a scan to a model paper. Plain functions that know nothing of the batch.
#pragma once

#include <opencv2/core/mat.hpp>

#include <vector>

#include "paper/discern_params.h"
#include "paper/marking_mode.h"
#include "paper/paper_info.h"
#include "paper/task_state.h"

constexpr size_t kMaxFramedPages = 2;

enum class QvFrameResult { Ok, TooSmall, TooFewFeatures };

// The resolution of a scan, judged by the height of a page's frame.
int qvFrameDpi(const cv::RotatedRect& frame);

// Cuts the page out upright, at 100 dpi.
QvFrameResult qvCutFramedPage(const cv::Mat& scan, const cv::RotatedRect& frame, cv::Mat& page);

// The frames leave no room on the scan for another page.
bool qvFramesCoverScan(const std::vector<cv::RotatedRect>& frames, cv::Size scanSize);

struct QvFramedModel {
    bool hasFeatures = false;  // without them nothing else is filled in
    QV_TASK_STATE state{};     // of reading the joined pages
    QvPaperInfo paper;         // ready for other sheets to be matched against
    cv::Mat image;             // the pages side by side
};

// `pages` are what qvCutFramedPage made of `frames`. With a `reference` the questions are taken from it.
QvFramedModel qvMakeFramedModel(const std::vector<cv::Mat>& pages, const std::vector<cv::RotatedRect>& frames,
                                cv::Size scanSize, const QvDiscernParams& params, QV_MARKING_MODE mode,
                                const QvPaperInfo* reference = nullptr);

// False, with `modelPages` empty, when a page has too few features to be matched.
bool qvBuildModelPages(QvModelPages& modelPages, const std::vector<cv::Mat>& pages);

inline constexpr wchar_t kTooFewModelFeatures[] = L"标准试卷图片特征点不足，请联系管理员！";
