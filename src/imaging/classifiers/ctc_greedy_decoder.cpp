#include "imaging/classifiers/ctc_greedy_decoder.h"

#include <opencv2/dnn.hpp>

#include <algorithm>
#include <mutex>

namespace {

enum Axis { kSteps, kSamples, kClasses, kAxes };

constexpr float kNoLabel = -1;

void decodeSample(const cv::Mat& scores, int sample, float* labels) {
    const int blank = scores.size[kClasses] - 1;
    int previous = blank;
    for (int step = 0; step < scores.size[kSteps]; ++step) {
        const auto* row = scores.ptr<float>(step, sample);
        const auto best = static_cast<int>(std::max_element(row, row + scores.size[kClasses]) - row);
        if (best != blank && best != previous)
            *labels++ = static_cast<float>(best);
        previous = best;
    }
}

class CtcGreedyDecoder : public cv::dnn::Layer {
public:
    explicit CtcGreedyDecoder(const cv::dnn::LayerParams& params) : Layer(params) {}

    static cv::Ptr<Layer> create(cv::dnn::LayerParams& params) { return cv::makePtr<CtcGreedyDecoder>(params); }

    bool getMemoryShapes(const std::vector<cv::dnn::MatShape>& inputs, int /*requiredOutputs*/,
                         std::vector<cv::dnn::MatShape>& outputs,
                         std::vector<cv::dnn::MatShape>& /*internals*/) const override {
        CV_Assert(! inputs.empty() && inputs[0].size() == kAxes);
        outputs = {{inputs[0][kSamples], inputs[0][kSteps]}};
        return false;
    }

    void forward(cv::InputArrayOfArrays inputs, cv::OutputArrayOfArrays outputs,
                 cv::OutputArrayOfArrays /*internals*/) override {
        const cv::Mat scores = inputs.getMat(0);
        cv::Mat labels = outputs.getMat(0);
        labels.setTo(kNoLabel);
        for (int sample = 0; sample < labels.rows; ++sample)
            decodeSample(scores, sample, labels.ptr<float>(sample));
    }
};

}  // namespace

void lwcvRegisterCtcGreedyDecoder() {
    static std::once_flag registered;
    std::call_once(registered, cv::dnn::LayerFactory::registerLayer, kCtcGreedyDecoderType, CtcGreedyDecoder::create);
}
