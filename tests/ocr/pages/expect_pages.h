// Holds located pages against where the generator put them.
#pragma once

#include <gtest/gtest.h>

#include "ocr/pages/page_geometry.h"

// `tolerance` is for each corner, in pixels at 100 dpi.
inline void expectPagesAt(const QvPaperInfo& paper, const QvPaperInfo& truth, double tolerance) {
    ASSERT_EQ(paper.pages.size(), truth.pages.size());
    for (std::size_t i = 0; i < truth.pages.size(); ++i) {
        const auto found = qvCornersOf(paper.pages[i].position);
        const auto expected = qvCornersOf(truth.pages[i].position);
        for (std::size_t corner = 0; corner < found.size(); ++corner)
            EXPECT_LT(cv::norm(found[corner] - expected[corner]) * kPageDpi / truth.dpi, tolerance) << "page " << i;
    }
}
