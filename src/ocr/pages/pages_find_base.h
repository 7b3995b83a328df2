// The search for pages by their printed locating marks: over resolutions, layouts and halves of the scan.
// What the marks look like and where they stand on a page is left to a derived class.
#pragma once

#include <opencv2/core/mat.hpp>

#include <vector>

#include "paper/discern_params.h"
#include "paper/paper_info.h"
#include "paper/task_state.h"

using QvPageMarks = std::vector<QvPageMark>;
using QvPageGroup = std::vector<QvPageLocation>;

// The outcome of one search, at one resolution and in one layout.
struct QvPagesFindResult {
    QV_TASK_STATE state = QV_TASK_STATE_PAGE_NOT_FOUND;
    int dpi = 0;
    QV_PAGE_LAYOUT layout = QV_PAGE_LAYOUT_UNKNOWN;
    QvPageGroup group1;  // in the top or left half, or in the whole image
    QvPageGroup group2;  // in the bottom or right half
    QvPageMarks marks;   // all that were found, used or not
    double score = 0;
    bool good = false;  // no other resolution needs to be tried
};

class QvPagesFindBase {
public:
    // The model, if any, must outlive the finder.
    QvPagesFindBase(const QvDiscernParams& params, const QvPaperInfo* model) : params_(params), model_(model) {}
    virtual ~QvPagesFindBase() = default;

    // Writes the best pages it found into `paper` also when it fails.
    QV_TASK_STATE findPages(QvPaperInfo& paper, const cv::Mat& img, QvPageMarks* marks = nullptr) const;

protected:
    const QvDiscernParams& params() const { return params_; }

    // These three work on the copy of the scan at 100 dpi.
    virtual QvPageGroup findPagesInRect(const QvPageMarks& marks, const cv::Mat& grayImg, const cv::Rect& rcPos) const;
    virtual QvPageGroup groupMarks(const QvPageMarks& marks, cv::Size area) const = 0;
    virtual bool refineMark(QvPageMark& mark, const cv::RotatedRect& blob, const cv::Mat& grayImg,
                            const cv::Mat& binaryImg) const = 0;

    // Higher for a group that looks more like the front of the sheet. Works on the scan itself.
    virtual double evaluateFront(const QvPageGroup& group, const cv::Mat& grayImg, int dpi) const = 0;

    // A chance to correct a located page by the model's.
    virtual void matchReferencePage(QvPageLocation& page, const QvPageLocation& reference) const = 0;

private:
    std::vector<int> resolutionsToTry(const cv::Mat& grayImg) const;
    QvPagesFindResult findPagesAtDpi(const cv::Mat& grayImg, int imgDpi) const;
    QvPagesFindResult findPagesForLayout(const QvPageMarks& marks, const cv::Mat& grayImg, QV_PAGE_LAYOUT layout) const;
    void evaluatePages(QvPagesFindResult& result, cv::Size imgSize) const;
    bool decideFrontBack(QvPagesFindResult& result, const cv::Mat& grayImg) const;

    QvPageMarks findMarks(const cv::Mat& grayImg) const;
    void findMarksInBinary(QvPageMarks& marks, std::vector<cv::RotatedRect>& tried, const cv::Mat& grayImg,
                           const cv::Mat& binaryImg, const cv::Mat& blobImg) const;

    QvDiscernParams params_;
    const QvPaperInfo* model_;
};
