// The fixture of tests that read with the shipped models.
#pragma once

#include <gtest/gtest.h>

#include "imaging/image_helpers.h"
#include "ocr/identity/handwritten_numeral_box.h"
#include "ocr/identity/paper_number_box.h"
#include "ocr/questions/comment_symbol.h"
#include "ocr/questions/score_box.h"

class TrainedReaders : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(qvPaperNumberBoxInit() && qvHandwrittenNumeralBoxInit() && qvScoreBoxInit() &&
                    qvCommentSymbolInit());
    }

    static cv::Mat grayOf(const cv::Mat& image) {
        cv::Mat gray;
        lwcvToGray(image, gray);
        return gray;
    }
};
