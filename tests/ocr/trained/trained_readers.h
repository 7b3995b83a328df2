// The fixture of tests that read with the shipped models.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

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

    // A random walk of `steps` pen moves of about `spread` pixels each way, from the middle of `area` and within it.
    static std::vector<cv::Point> scribbleIn(const cv::Rect& area, int steps, double spread, std::uint64_t seed) {
        cv::RNG random(seed);
        std::vector<cv::Point> walk{(area.tl() + area.br()) / 2};
        for (int step = 0; step < steps; ++step) {
            const cv::Point next = walk.back() + cv::Point(random.gaussian(spread), random.gaussian(spread));
            walk.emplace_back(std::clamp(next.x, area.x, area.br().x), std::clamp(next.y, area.y, area.br().y));
        }
        return walk;
    }

    static cv::Mat grayOf(const cv::Mat& image) {
        cv::Mat gray;
        lwcvToGray(image, gray);
        return gray;
    }
};
