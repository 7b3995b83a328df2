// Reads a network's output blob as rows of class scores, in the way that suits the layer that produced it.
#pragma once

#include <opencv2/core/mat.hpp>

#include <string_view>
#include <vector>

struct LwcvCaffeOutShape {
    int classNum = 0;  // 0 for a decoder's output, which holds class indices
    int dim0 = 1;      // the axes in front of the class axis
    int dim1 = 1;
    int dim2 = 1;
    int dimTotalNum = 0;  // output positions

    bool operator==(const LwcvCaffeOutShape&) const = default;
};

struct LwcvCaffeOutMats {
    std::vector<cv::Mat> mats;  // a CV_32F row for each position; empty where a decoder gave no class
    LwcvCaffeOutShape shape;
};

// The class axis is the last one longer than 1. False when there is none.
bool lwcvCaffeOutputShape(LwcvCaffeOutShape& shape, std::vector<int> blobShape, std::string_view producerType);

// False unless the producer is a "Softmax", "InnerProduct" or "CTCGreedyDecoder" layer.
bool lwcvCaffeDecodeOutput(LwcvCaffeOutMats& out, const cv::Mat& blob, std::string_view producerType);

void lwcvSoftmaxRow(const float* values, float* out, int count);
