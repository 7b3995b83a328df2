// Makes the joined page image: a sheet's pages upright at 100 dpi, side by side on white.
// Every position that is read from a sheet refers to it.
#pragma once

#include <opencv2/core/mat.hpp>

#include <vector>

#include "paper/paper_info.h"
#include "paper/task_state.h"

// With a model the pages take its places and sizes. The image is made also when the pages' number,
// shape or scales differ from the model's, so that the operator can see why; not when a width does.
QV_TASK_STATE qvJoinPages(cv::Mat& joined, std::vector<cv::Rect>& pagePos, const cv::Mat& img, const QvPaperInfo& paper,
                          const QvPaperInfo* model);

// The same for colour pages that are upright already. Returns their places.
std::vector<cv::Rect> qvJoinPageImages(cv::Mat& joined, const std::vector<cv::Mat>& pageImgs);

// Whether rectangles of the joined page image lie on the scan that `paper`'s pages were joined from, of `scan`'s size:
// the join paints white what lies past the scan's edge, and no option there is the pupil's to read. A rectangle on
// none of the pages lies on no paper of the scan's either, and is taken as it is. Each page's way back to the scan is
// made once, for all the rectangles asked of it.
class QvJoinedOnScan {
public:
    QvJoinedOnScan(const QvPaperInfo& paper, cv::Size scan);

    bool holds(const cv::Rect& rect) const;

    // The largest upright part of `rect` that lies on the scan, where `rect` lies on a page; `rect` itself elsewhere.
    cv::Rect partOnTheScan(const cv::Rect& rect) const;

private:
    struct Page {
        cv::Rect place;  // on the joined image
        cv::Mat toScan;  // from the page's place to the scan
    };

    // The page whose place holds all of `rect`, if one does.
    const Page* pageHolding(const cv::Rect& rect) const;

    std::vector<Page> pages_;
    cv::Size scan_;
};
