#include "platform/twain/front_on_top.h"

#include <algorithm>

cv::Mat lwFrontOnTop(const cv::Mat& front, const cv::Mat& back) {
    const cv::Size half(std::max(front.cols, back.cols), std::max(front.rows, back.rows));
    cv::Mat sheet(2 * half.height, half.width, CV_8UC3, cv::Scalar::all(255));
    const auto place = [&](const cv::Mat& face, int top) {
        const cv::Point corner((half.width - face.cols) / 2, top + (half.height - face.rows) / 2);
        face.copyTo(sheet(cv::Rect(corner, face.size())));
    };
    place(front, 0);
    place(back, half.height);
    return sheet;
}
