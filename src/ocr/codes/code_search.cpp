#include "ocr/codes/code_search.h"

#include <opencv2/imgproc.hpp>

cv::Mat qvEnlargeForCodes(const cv::Mat& gray, double scale) {
    cv::Mat enlarged;
    cv::resize(gray, enlarged, {}, scale, scale, cv::INTER_LINEAR);
    return enlarged;
}

void qvShrinkCodes(std::vector<QvCodeResult>& codes, double scale) {
    const auto shrink = [scale](int length) { return cvRound(length / scale); };
    for (QvCodeResult& code : codes) {
        for (cv::Point& corner : code.corners)
            corner = {shrink(corner.x), shrink(corner.y)};
        cv::Rect& bounds = code.boundingRect;
        bounds = {shrink(bounds.x), shrink(bounds.y), shrink(bounds.width), shrink(bounds.height)};
    }
}

void qvPlaceCodes(std::vector<QvCodeResult>& codes, cv::Point origin, cv::Rect area) {
    for (QvCodeResult& code : codes) {
        for (cv::Point& corner : code.corners)
            corner += origin;
        code.boundingRect += origin;
        code.area = area;
    }
}
