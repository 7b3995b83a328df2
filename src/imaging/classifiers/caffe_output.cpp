#include "imaging/classifiers/caffe_output.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <utility>

#include "imaging/classifiers/ctc_greedy_decoder.h"

namespace {

constexpr size_t kBlobAxes = 4;

cv::Mat copiedRow(const float* values, int classNum) {
    cv::Mat1f row(1, classNum);
    std::copy_n(values, classNum, row[0]);
    return row;
}

cv::Mat softmaxRow(const float* values, int classNum) {
    cv::Mat1f row(1, classNum);
    lwcvSoftmaxRow(values, row[0], classNum);
    return row;
}

cv::Mat labelRow(const float* value, int /*classNum*/) {
    const int label = cvRound(*value);
    if (label < 0)
        return {};
    cv::Mat1f row(1, label + 1, 0.0F);
    row(label) = 1;
    return row;
}

using RowReader = cv::Mat (*)(const float*, int);

RowReader rowReaderFor(std::string_view producerType) {
    if (producerType == "Softmax")
        return copiedRow;
    if (producerType == "InnerProduct")
        return softmaxRow;
    return producerType == kCtcGreedyDecoderType ? labelRow : nullptr;
}

}  // namespace

bool lwcvCaffeOutputShape(LwcvCaffeOutShape& shape, std::vector<int> blobShape, std::string_view producerType) {
    if (blobShape.size() > kBlobAxes)
        return false;
    blobShape.resize(kBlobAxes, 1);
    int classNum = 0;
    if (producerType == kCtcGreedyDecoderType) {
        if (blobShape[2] != 1 || blobShape[3] != 1)
            return false;
    } else {
        const auto batchAxis = std::prev(blobShape.rend());
        const auto classAxis = std::find_if(blobShape.rbegin(), batchAxis, [](int length) { return length > 1; });
        if (classAxis == batchAxis)
            return false;
        classNum = std::exchange(*classAxis, 1);
    }
    shape = {classNum, blobShape[0], blobShape[1], blobShape[2], blobShape[0] * blobShape[1] * blobShape[2]};
    return true;
}

bool lwcvCaffeDecodeOutput(LwcvCaffeOutMats& out, const cv::Mat& blob, std::string_view producerType) {
    const RowReader readRow = rowReaderFor(producerType);
    if (! readRow || ! lwcvCaffeOutputShape(out.shape, {blob.size.p, blob.size.p + blob.dims}, producerType))
        return false;
    out.mats.resize(out.shape.dimTotalNum);
    const auto* values = blob.ptr<float>();
    for (cv::Mat& row : out.mats) {
        row = readRow(values, out.shape.classNum);
        values += std::max(out.shape.classNum, 1);
    }
    return true;
}

void lwcvSoftmaxRow(const float* values, float* out, int count) {
    const float largest = *std::max_element(values, values + count);
    std::transform(values, values + count, out, [&](float value) { return std::exp(value - largest); });
    const float sum = std::accumulate(out, out + count, 0.0F);
    std::transform(out, out + count, out, [&](float value) { return value / sum; });
}
