// SANE's own virtual scanners, made the only ones there are through a private configuration folder.
#pragma once

#include <opencv2/core/mat.hpp>

#include <string>

class SaneDevices {
public:
    SaneDevices();
    ~SaneDevices();

    // Two one-sided scanners, each with ten pages of 80 x 100 mm in its feeder. The settings are lines of the
    // backend's "test.conf".
    void offerFeeder(const std::string& settings = {});

    // Two flat beds that deliver this picture.
    void offerPicture(const cv::Mat& image);

private:
    // SANE reads the variable only once, so this is the folder that the test program set at its start.
    std::wstring folder_;
};
