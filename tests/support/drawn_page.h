// A white page, 100 pixels to the inch, on which the readers' tests print frames and boxes and fill them in.
#pragma once

#include <opencv2/imgproc.hpp>

#include <string>
#include <vector>

constexpr int kPencil = 50;

struct DrawnPage {
    cv::Mat gray{1144, 800, CV_8UC1, cv::Scalar(255)};

    void fill(const cv::Rect& rect, int shade = kPencil) { gray(rect).setTo(shade); }

    // The line lies inside `rect`.
    void frame(const cv::Rect& rect, int thickness) {
        for (int i = 0; i < thickness; ++i)
            cv::rectangle(gray, {rect.x + i, rect.y + i, rect.width - 2 * i, rect.height - 2 * i}, 0);
    }

    void text(const std::string& text, cv::Point baseline) {
        cv::putText(gray, text, baseline, cv::FONT_HERSHEY_PLAIN, 0.75, 0, 1, cv::LINE_AA);
    }

    // One outlined box for each character of `labels`; those in `filled` are pencilled over.
    std::vector<cv::Rect> boxes(cv::Rect first, cv::Point step, const std::string& labels, const std::string& filled) {
        std::vector<cv::Rect> drawn;
        for (const char label : labels) {
            frame(first, 1);
            cv::putText(gray, {label}, {first.x + first.width / 2 - 3, first.br().y - 3}, cv::FONT_HERSHEY_PLAIN, 0.5,
                        90, 1, cv::LINE_AA);
            if (filled.find(label) != std::string::npos)
                fill(first);
            drawn.push_back(first);
            first += step;
        }
        return drawn;
    }
};

inline std::wstring wide(const std::string& ascii) {
    return {ascii.begin(), ascii.end()};
}

inline std::vector<std::wstring> textsOf(const std::string& labels) {
    std::vector<std::wstring> texts;
    for (const char label : labels)
        texts.emplace_back(1, label);
    return texts;
}
