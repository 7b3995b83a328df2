#include "imaging/classifiers/classifier_svm.h"

#include "foundation/check.h"

LwcvClassifierSvm::LwcvClassifierSvm(int outClassNumber, std::shared_ptr<LwcvFeature> feature, const std::string& file)
    : feature_(std::move(feature)), outClassNumber_(outClassNumber) {
    if (! file.empty())
        load(file);
}

bool LwcvClassifierSvm::load(const std::string& file) {
    try {
        svm_ = cv::ml::SVM::load(file);
    } catch (const std::exception&) {
        svm_.reset();
    }
    return svm_ != nullptr;
}

bool LwcvClassifierSvm::isReady() const {
    return feature_ && svm_ && svm_->getVarCount() == feature_->length();
}

bool LwcvClassifierSvm::predictProbs(std::vector<cv::Mat>& probs, const cv::Mat& input, int outDepth) {
    QV_ASSERT(! input.empty());
    QV_ASSERT(outDepth == CV_32F || outDepth == CV_64F);
    QV_ASSERT(outClassNumber_);
    std::vector<LwcvClassResult> results;
    if (! predict(results, input))
        return false;
    probs.resize(results.size());
    for (size_t i = 0; i < results.size(); ++i) {
        QV_ASSERT(results[i].classIndex >= 0 && results[i].classIndex < outClassNumber_);
        probs[i] = cv::Mat::zeros(1, outClassNumber_, outDepth);
        probs[i].col(results[i].classIndex).setTo(1);
    }
    return true;
}

bool LwcvClassifierSvm::predict(std::vector<LwcvClassResult>& out, const cv::Mat& input) {
    QV_ASSERT(! input.empty());
    if (! isReady())
        return false;
    cv::Mat1f row(1, feature_->length());
    feature_->compute(input, row[0]);
    out = {{cvRound(svm_->predict(row)), 1.0}};
    return true;
}
