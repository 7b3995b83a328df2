// The page finder for the marking service's own sheets: eight square marks and two bars on every page,
// and a header text that only the front has.
#pragma once

#include "ocr/pages/pages_find_base.h"

class QvPagesFindOstrel final : public QvPagesFindBase {
public:
    using QvPagesFindBase::QvPagesFindBase;

private:
    QvPageGroup findPagesInRect(const QvPageMarks& marks, const cv::Mat& grayImg, const cv::Rect& rcPos) const override;
    QvPageGroup groupMarks(const QvPageMarks& marks, cv::Size area) const override;
    bool refineMark(QvPageMark& mark, const cv::RotatedRect& blob, const cv::Mat& grayImg,
                    const cv::Mat& binaryImg) const override;
    double evaluateFront(const QvPageGroup& group, const cv::Mat& grayImg, int dpi) const override;
    void matchReferencePage(QvPageLocation& /*page*/, const QvPageLocation& /*reference*/) const override {}
};

// Fills the paper's pages, layout and resolution from the marks on a scan.
QV_TASK_STATE qvFindPages(QvPaperInfo& paper, const cv::Mat& img, const QvDiscernParams& params,
                          const QvPaperInfo* model);
