#include "imaging/classifiers/feature.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>

#include "foundation/check.h"
#include "imaging/classifiers/classifier.h"

namespace {

constexpr int kOrientationBins = 9;
constexpr int kDerivativeAperture = 1;
constexpr double kAutomaticSigma = -1;
constexpr double kHysteresisThreshold = 0.2;

cv::Size fitted(cv::Size size, cv::Size bounds) {
    const double factor =
        std::min(static_cast<double>(bounds.width) / size.width, static_cast<double>(bounds.height) / size.height);
    return {std::max(cvRound(size.width * factor), 1), std::max(cvRound(size.height * factor), 1)};
}

}  // namespace

void lwcvNormalizeImage(const cv::Mat& img, cv::Mat& dst, cv::Size outSize, int outChannels, bool keepAspect,
                        const cv::Scalar& fill) {
    QV_ASSERT(outSize.width > 0 && outSize.height > 0);
    QV_ASSERT(outChannels == 1 || outChannels == 3);
    QV_ASSERT(! img.empty() && (img.channels() == 1 || img.channels() == 3));
    cv::Mat converted;
    lwcvConvertChannels(img, converted, outChannels);

    const cv::Size size = keepAspect ? fitted(img.size(), outSize) : outSize;
    const cv::Rect middle({(outSize.width - size.width) / 2, (outSize.height - size.height) / 2}, size);
    dst = cv::Mat(outSize, converted.type(), fill);
    cv::resize(converted, dst(middle), size, 0, 0, size.width < converted.cols ? cv::INTER_AREA : cv::INTER_LINEAR);
}

LwcvFeature::LwcvFeature(cv::Size outSize, int outChannels, bool keepAspect, const cv::Scalar& fill)
    : outSize_(outSize), outChannels_(outChannels), keepAspect_(keepAspect), fill_(fill) {}

void LwcvFeature::normalize(const cv::Mat& src, cv::Mat& dst) const {
    lwcvNormalizeImage(src, dst, outSize_, outChannels_, keepAspect_, fill_);
}

LwcvFeatureHog::LwcvFeatureHog(cv::Size outSize, const cv::Scalar& fill, cv::Size blockSize, cv::Size blockStride,
                               cv::Size cellSize)
    : LwcvFeature(outSize, 1, true, fill),
      descriptor_(outSize, blockSize, blockStride, cellSize, kOrientationBins, kDerivativeAperture, kAutomaticSigma,
                  cv::HOGDescriptor::L2Hys, kHysteresisThreshold, /*gammaCorrection=*/false) {}

void LwcvFeatureHog::compute(const cv::Mat& img, float* out) const {
    QV_ASSERT(! img.empty() && (img.type() == CV_8UC1 || img.type() == CV_8UC3));
    cv::Mat normalized;
    normalize(img, normalized);
    std::vector<float> values;
    descriptor_.compute(normalized, values);
    std::ranges::copy(values, out);
}

int LwcvFeatureHog::length() const {
    return static_cast<int>(descriptor_.getDescriptorSize());
}

std::shared_ptr<LwcvFeature> lwcvMakeGlyphFeature() {
    const cv::Size cell(7, 7);
    return std::make_shared<LwcvFeatureHog>(cell * 4, cv::Scalar(0), cell * 2, cell, cell);
}
