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

    // Two flat beds that deliver this picture, or whose reading ends in the state that one of the backend's options
    // names ("status-nodocs", "status-jammed", ...). This backend reads in the caller's thread; the other kills a
    // thread of its own when a reading is cancelled, which may leave the process stuck in a lock of malloc.
    void offerPicture(const cv::Mat& image, const char* status = "status");

private:
    // SANE reads the variable only once, so this is the folder that the test program set at its start.
    std::wstring folder_;
};

// SANE's test backend now and then loses a buffer of a reading, more often on a busy machine, whether it is loaded or
// not. The leak checker passes over what that backend allocated, which it can tell only while the backend is loaded,
// so it is kept loaded for good.
void keepSaneTestBackendLoaded();
