// A support-vector machine over a feature. Predicting changes nothing, so it needs no lock.
#pragma once

#include <opencv2/ml.hpp>

#include <memory>

#include "imaging/classifiers/classifier.h"
#include "imaging/classifiers/feature.h"

class LwcvClassifierSvm : public LwcvClassifier {
public:
    // The model's labels are 0 to `outClassNumber` - 1.
    LwcvClassifierSvm(int outClassNumber, std::shared_ptr<LwcvFeature> feature, const std::string& file = {});

    int dimNumber() const override { return 1; }
    int classNumber(int dim) const override { return dim == 0 ? outClassNumber_ : 0; }

    // A model for a feature of another length loads, but is not ready.
    bool load(const std::string& file) final;
    bool isReady() const override;

    // The chosen class always scores 1.
    bool predictProbs(std::vector<cv::Mat>& probs, const cv::Mat& input, int outDepth) override;
    bool predict(std::vector<LwcvClassResult>& out, const cv::Mat& input) override;

private:
    std::shared_ptr<LwcvFeature> feature_;
    int outClassNumber_;
    cv::Ptr<cv::ml::SVM> svm_;
};
