// Turns an image crop of any size into a feature vector of fixed length.
#pragma once

#include <opencv2/objdetect.hpp>

#include <memory>

// Brings `img` to `outSize` and `outChannels`; with `keepAspect` it is centred on a ground of colour `fill`.
void lwcvNormalizeImage(const cv::Mat& img, cv::Mat& dst, cv::Size outSize, int outChannels, bool keepAspect,
                        const cv::Scalar& fill);

class LwcvFeature {
public:
    LwcvFeature(cv::Size outSize, int outChannels, bool keepAspect, const cv::Scalar& fill);
    virtual ~LwcvFeature() = default;

    cv::Size outSize() const { return outSize_; }
    int outChannels() const { return outChannels_; }
    void normalize(const cv::Mat& src, cv::Mat& dst) const;

    // Writes `length()` floats.
    virtual void compute(const cv::Mat& img, float* out) const = 0;
    virtual int length() const = 0;

private:
    cv::Size outSize_;
    int outChannels_;
    bool keepAspect_;
    cv::Scalar fill_;
};

// Histograms of oriented gradients over the whole grey image.
class LwcvFeatureHog : public LwcvFeature {
public:
    LwcvFeatureHog(cv::Size outSize, const cv::Scalar& fill, cv::Size blockSize, cv::Size blockStride,
                   cv::Size cellSize);

    void compute(const cv::Mat& img, float* out) const override;
    int length() const override;

private:
    cv::HOGDescriptor descriptor_;
};

// The feature of the shipped SVM models, for bright ink on black. training/svm.py computes the same.
std::shared_ptr<LwcvFeature> lwcvMakeGlyphFeature();
