#include "imaging/classifiers/classifier_caffe.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>

#include "foundation/check.h"
#include "imaging/classifiers/ctc_greedy_decoder.h"

LwMutexRecursive lwCaffeForwardLock;

namespace {

using cv::dnn::MatShape;
using cv::dnn::Net;

enum Axis { kImages, kChannels, kHeight, kWidth, kAxes };

constexpr int kInputLayer = 0;

std::vector<MatShape> shapesAfter(const Net& net, int layer, const std::vector<MatShape>& netInputs) {
    std::vector<MatShape> layerInputs;
    std::vector<MatShape> layerOutputs;
    net.getLayerShapes(netInputs, layer, layerInputs, layerOutputs);
    return layerOutputs;
}

// Empty unless the network takes exactly one grey or colour image.
MatShape imageInputOf(const Net& net) {
    // One empty shape stands for those of the network file.
    const std::vector<MatShape> inputs = shapesAfter(net, kInputLayer, {MatShape()});
    if (inputs.size() != 1 || inputs[0].size() != kAxes)
        return {};
    return inputs[0][kChannels] == 1 || inputs[0][kChannels] == 3 ? inputs[0] : MatShape();
}

// Layers are numbered in file order, and so are these.
std::vector<cv::Mat> run(Net& net) {
    std::vector<cv::Mat> blobs;
    net.forward(blobs, net.getUnconnectedOutLayersNames());
    return blobs;
}

// OpenCV notices missing or misshapen weights only when it runs them, by throwing.
bool givesNumbers(Net& net, const MatShape& inputShape) {
    net.setInput(cv::Mat(inputShape, CV_32F, cv::Scalar(1)));
    return std::ranges::all_of(run(net), [](const cv::Mat& blob) { return cv::checkRange(blob); });
}

bool toFloatImage(const cv::Mat& src, cv::Mat& dst, int channels, cv::Size size) {
    cv::Mat converted;
    if (size.empty() || ! lwcvConvertChannels(src, converted, channels))
        return false;
    cv::resize(converted, converted, size, 0, 0, cv::INTER_LINEAR);
    converted.convertTo(dst, CV_32F);
    return true;
}

}  // namespace

LwcvClassifierCaffe::LwcvClassifierCaffe(const std::string& netFile, const cv::Mat& mean, double scale) {
    if (! netFile.empty())
        loadNet(netFile, mean, scale);
}

bool LwcvClassifierCaffe::loadNet(const std::string& netFile, const cv::Mat& mean, double scale) {
    lwcvRegisterCtcGreedyDecoder();
    ready_ = false;
    inputShape_.clear();
    try {
        net_ = cv::dnn::readNetFromCaffe(netFile);
        if (! net_.empty())
            inputShape_ = imageInputOf(net_);
    } catch (const std::exception&) {
        return false;
    }
    netFile_ = netFile;
    mean_ = mean.clone();
    scale_ = scale;
    keepHeightRatio = keepWidthRatio = false;
    ready_ = ! inputShape_.empty();
    return ready_;
}

bool LwcvClassifierCaffe::load(const std::string& file) {
    if (inputShape_.empty())
        return false;
    try {
        net_ = cv::dnn::readNetFromCaffe(netFile_, file);
        ready_ = givesNumbers(net_, inputShape_);
    } catch (const std::exception&) {
        ready_ = false;
    }
    return ready_;
}

int LwcvClassifierCaffe::dimNumber() const {
    int positions = 0;
    for (const LwcvCaffeOutShape& shape : outputShapes())
        positions += shape.dimTotalNum;
    return positions;
}

int LwcvClassifierCaffe::classNumber(int dim) const {
    for (const LwcvCaffeOutShape& shape : outputShapes()) {
        if (dim >= 0 && dim < shape.dimTotalNum)
            return shape.classNum;
        dim -= shape.dimTotalNum;
    }
    return 0;
}

bool LwcvClassifierCaffe::predictProbs(std::vector<cv::Mat>& probs, const cv::Mat& input, int outDepth) {
    QV_ASSERT(outDepth == CV_32F || outDepth == CV_64F);
    std::vector<LwcvCaffeOutMats> result;
    if (! forward(result, input))
        return false;
    probs.clear();
    for (const LwcvCaffeOutMats& output : result)
        probs.insert(probs.end(), output.mats.begin(), output.mats.end());
    for (cv::Mat& row : probs)
        row.convertTo(row, outDepth);
    return true;
}

bool LwcvClassifierCaffe::predict(std::vector<LwcvClassResult>& out, const cv::Mat& input) {
    std::vector<cv::Mat> probs;
    if (! predictProbs(probs, input, CV_32F))
        return false;
    lwcvClassResultsFromMats(out, probs);
    return true;
}

bool LwcvClassifierCaffe::preprocess(const cv::Mat& src, cv::Mat& dst) const {
    if (inputShape_.empty() || ! toFloatImage(src, dst, inputShape_[kChannels], inputSizeFor(src.size())))
        return false;
    if (! mean_.empty()) {
        cv::Mat mean;
        if (! toFloatImage(mean_, mean, dst.channels(), dst.size()))
            return false;
        dst -= mean;
    }
    dst *= scale_;
    return true;
}

bool LwcvClassifierCaffe::forward(std::vector<LwcvCaffeOutMats>& result, const cv::Mat& input) {
    QV_ASSERT(! input.empty());
    const LwMutexLocker locker(lwCaffeForwardLock);
    cv::Mat image;
    return ready_ && preprocess(input, image) && setInput(image) && outputs(result);
}

bool LwcvClassifierCaffe::setInputs(const std::vector<cv::Mat>& images) {
    if (inputShape_.empty() || images.empty())
        return false;
    const cv::Mat& first = images.front();
    const auto differs = [&](const cv::Mat& image) {
        return image.type() != CV_32FC(inputShape_[kChannels]) || image.size() != first.size();
    };
    if (std::ranges::any_of(images, differs))
        return false;
    inputShape_ = {static_cast<int>(images.size()), first.channels(), first.rows, first.cols};
    net_.setInput(cv::dnn::blobFromImages(images));
    return true;
}

bool LwcvClassifierCaffe::outputs(std::vector<LwcvCaffeOutMats>& result) try {
    const std::vector<cv::Mat> blobs = run(net_);
    const std::vector<int> producers = net_.getUnconnectedOutLayers();
    result.resize(blobs.size());
    for (size_t i = 0; i < blobs.size(); ++i) {
        if (! lwcvCaffeDecodeOutput(result[i], blobs[i], net_.getLayer(producers[i])->type))
            return false;
    }
    return true;
} catch (const cv::Exception&) {
    return false;
}

// Empty when any of them cannot be formed.
std::vector<LwcvCaffeOutShape> LwcvClassifierCaffe::outputShapes() const {
    const LwMutexLocker locker(lwCaffeForwardLock);
    if (inputShape_.empty())
        return {};
    std::vector<LwcvCaffeOutShape> shapes;
    try {
        for (const int layer : net_.getUnconnectedOutLayers()) {
            const MatShape blobShape = shapesAfter(net_, layer, {inputShape_}).front();
            if (! lwcvCaffeOutputShape(shapes.emplace_back(), blobShape, net_.getLayer(layer)->type))
                return {};
        }
    } catch (const cv::Exception&) {
        return {};
    }
    return shapes;
}

cv::Size LwcvClassifierCaffe::inputSizeFor(cv::Size image) const {
    cv::Size size(inputShape_[kWidth], inputShape_[kHeight]);
    if (keepHeightRatio)
        size.width = cvRound(static_cast<double>(size.height) / image.height * image.width);
    else if (keepWidthRatio)
        size.height = cvRound(static_cast<double>(size.width) / image.width * image.height);
    return size;
}
