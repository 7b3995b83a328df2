// What the tools time a reading by: the processor time of the calling thread, and the floor that no reader avoids.
#pragma once

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <ctime>
#include <string>
#include <vector>

#include "foundation/text.h"

// Of this thread alone, so that idle workers elsewhere in the process do not count.
template <typename Work>
double processorMs(Work work) {
    const auto nowMs = [] {
        timespec now{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
    };
    const double start = nowMs();
    work();
    return nowMs() - start;
}

// Decoding a scan, scaling it to the 100 dpi of a joined page and encoding the result.
inline double floorMs(const std::wstring& file, int dpi = 200) {
    constexpr double kPageDpi = 100;
    const double scale = kPageDpi / dpi;
    return processorMs([&] {
        cv::Mat scaled;
        cv::resize(cv::imread(lwNativePath(file)), scaled, {}, scale, scale, cv::INTER_AREA);
        std::vector<uchar> jpeg;
        cv::imencode(".jpg", scaled, jpeg);
    });
}
