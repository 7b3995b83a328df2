// A network in Caffe's file format, evaluated on the processor by OpenCV.
#pragma once

#include <opencv2/dnn/dnn.hpp>

#include "foundation/mutex.h"
#include "imaging/classifiers/caffe_output.h"
#include "imaging/classifiers/classifier.h"

// A network keeps its intermediate results in itself, so every evaluation holds this lock.
extern LwMutexRecursive lwCaffeForwardLock;

class LwcvClassifierCaffe : public LwcvClassifier {
public:
    explicit LwcvClassifierCaffe(const std::string& netFile = {}, const cv::Mat& mean = {}, double scale = 1);

    // The network must have one input, of 1 or 3 channels. It is given (image - `mean`) * `scale`.
    // Layers that have weights can be neither measured nor run before `load`.
    bool loadNet(const std::string& netFile, const cv::Mat& mean, double scale);

    // Loads the weights; false unless the whole network runs with them.
    bool load(const std::string& file) override;
    bool isReady() const override { return ready_; }

    // Positions are counted through the outputs in the order in which the network file declares them.
    int dimNumber() const override;
    int classNumber(int dim) const override;

    bool predictProbs(std::vector<cv::Mat>& probs, const cv::Mat& input, int outDepth) override;
    bool predict(std::vector<LwcvClassResult>& out, const cv::Mat& input) override;

    bool forward(std::vector<LwcvCaffeOutMats>& result, const cv::Mat& input);

    // The steps of `forward`, for a caller that holds the lock. The images of a batch are CV_32F and alike in
    // size and channels; `outputs` runs the network on them.
    bool preprocess(const cv::Mat& src, cv::Mat& dst) const;
    bool setInputs(const std::vector<cv::Mat>& images);
    bool setInput(const cv::Mat& image) { return setInputs({image}); }
    bool outputs(std::vector<LwcvCaffeOutMats>& result);

    // Keep the image's proportions, at the network's height or width. `loadNet` clears both.
    bool keepHeightRatio = false;
    bool keepWidthRatio = false;

private:
    std::vector<LwcvCaffeOutShape> outputShapes() const;
    cv::Size inputSizeFor(cv::Size image) const;

    std::string netFile_;
    cv::dnn::Net net_;
    cv::dnn::MatShape inputShape_;  // images, channels, height, width; empty without a network
    bool ready_ = false;
    cv::Mat mean_;
    double scale_ = 1;
};
