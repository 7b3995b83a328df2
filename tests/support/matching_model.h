// The model paper that sheets of a design without locating marks are matched to: the blank sheet's own record, with
// the features of its pages; or a pupil's sheet's, with `answers`, as an operator who has no blank form takes one.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "ocr/pages/pages_matcher.h"
#include "ocr/pages/pages_quick_matcher.h"
#include "sheets/sheets.h"

inline QvPaperInfo matchingModelOf(const sheets::Design& design, const sheets::Answers& answers = {}) {
    const sheets::Sheet blank = sheets::makeJoined(design, answers);
    QvPaperInfo model = blank.truth;
    std::vector<cv::Mat> pages;
    for (const cv::Rect& place : model.pagePos)
        pages.push_back(blank.image(place));
    EXPECT_TRUE(qvPageMatcherMakeModelPages(model.modelPages, pages));
    model.locateMethod = QV_LOCATE_BY_MATCHING;
    return model;
}

// As an operator frames it: the model's page where it lies on `straight`, a straight scan, which is where a batch
// starts and where a sheet read alone is looked for.
inline QvPaperInfo framedOn(QvPaperInfo model, const sheets::Sheet& straight) {
    std::vector<cv::RotatedRect> pages;
    for (const QvPageLocation& page : straight.truth.pages)
        pages.push_back(page.position);
    qvPageMatcherSetPagePos(model, straight.image.size(), pages, model.modelPages.pageGrayImgs);
    qvQuickMatcherStartFrom(model, model.modelPages);
    return model;
}
