// The interface through which the readers classify an image crop.
#pragma once

#include <opencv2/core/mat.hpp>

#include <string>
#include <vector>

// A classifier's answer at one output position.
struct LwcvClassResult {
    int classIndex = -1;  // -1 when the position has no scores
    double score = 0;
};

// Loaded once before recognition starts; after that any thread may predict.
class LwcvClassifier {
public:
    virtual ~LwcvClassifier() = default;

    // The number of output positions that one image gives.
    virtual int dimNumber() const = 0;
    virtual int classNumber(int dim) const = 0;

    virtual bool load(const std::string& file) = 0;
    virtual bool isReady() const = 0;

    // One row of class scores for each position, of depth CV_32F or CV_64F.
    virtual bool predictProbs(std::vector<cv::Mat>& probs, const cv::Mat& input, int outDepth) = 0;

    // The best class of each position.
    virtual bool predict(std::vector<LwcvClassResult>& out, const cv::Mat& input) = 0;
};

// The first maximum of each row of scores. Returns their number.
size_t lwcvClassResultsFromMats(std::vector<LwcvClassResult>& out, const std::vector<cv::Mat>& mats);

// From grey, BGR or BGRA to 1 or 3 channels. False, with `dst` untouched, for any other change.
bool lwcvConvertChannels(const cv::Mat& src, cv::Mat& dst, int channels);
