// How much every place of an image looks like the top-left corner of a dark block.
#pragma once

#include <opencv2/core/mat.hpp>

#include <vector>

class QvBlockEdges {
public:
    // Edges are averaged over the sides of a block of about `typicalBlock`. They are kept only where blocks of at
    // least `smallestBlock` read them.
    QvBlockEdges(const cv::Mat& gray, cv::Size typicalBlock, cv::Size smallestBlock);
    // Scores only blocks whose top-left corners lie in `corners`, in the coordinates of the image.
    QvBlockEdges(const cv::Mat& gray, cv::Size typicalBlock, cv::Size smallestBlock, const cv::Rect& corners);

    // The geometric mean of the contrasts of the four edges of such a block, averaged over 3 x 3 places as over a map
    // of every corner, which is smaller than the image by `block`. The map holds those of its corners that lie in
    // `corners`, from the top-left one of them on, and is empty when that leaves nothing. No side of `block` may be
    // shorter than that of the smallest block.
    cv::Mat1f scoreMap(cv::Size block) const;
    // The same into `map`, whose memory serves again for a map of its size; no other matrix may share it.
    void scoreMap(cv::Size block, cv::Mat1f& map);

private:
    // With `room` for the products that the averages read.
    void makeScoreMap(cv::Size block, std::vector<float>& room, cv::Mat1f& map) const;

    cv::Size smallest_;
    cv::Rect corners_;
    cv::Point first_;  // the place of the smallest block's score map that the edge maps begin at
    // Each holds the fourth root of its contrast, so that a geometric mean is a plain product. All four are as large
    // as the score map of the smallest block from `first_` on: the 3 x 3 averages of no corner read places before it.
    cv::Mat1f left_;
    cv::Mat1f right_;
    cv::Mat1f top_;
    cv::Mat1f bottom_;
    std::vector<float> productRows_;  // kept between score maps only to save allocations
};
