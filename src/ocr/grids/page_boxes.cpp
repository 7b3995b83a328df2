#include <algorithm>
#include <array>
#include <climits>
#include <cmath>

#include "ocr/grids/find_rect_box.h"
#include "ocr/grids/rects.h"

namespace {

// Pixels of the joined page image, both bounds excluded.
struct Between {
    int low = INT_MIN;
    int high = INT_MAX;

    bool contains(int value) const { return low < value && value < high; }
};

constexpr Between below(int high) {
    return {.high = high};
}

// The place and size of one kind of box, and the list that collects it.
struct Window {
    std::vector<cv::Rect>* list = nullptr;
    Between x{};
    Between y{};
    Between width{};
    Between height{};
    bool (*hasShape)(const cv::Rect&) = nullptr;
    bool mergesDuplicates = false;

    bool fits(const cv::Rect& box) const {
        return x.contains(box.x) && y.contains(box.y) && width.contains(box.width) && height.contains(box.height) &&
               (! hasShape || hasShape(box));
    }

    void collect(const cv::Rect& box) const {
        if (list && mergesDuplicates)
            qvAddDistinctRect(*list, box);
        else if (list)
            list->push_back(box);
    }
};

bool isNearlySquare(const cv::Rect& box) {
    constexpr double kHeightPerWidth = 1.1;
    constexpr double kTolerance = 0.3;
    return std::abs(kHeightPerWidth - static_cast<double>(box.height) / box.width) < kTolerance;
}

bool hasRoomForQuestion(const cv::Rect& box) {
    constexpr int kShortestRow = 50;
    constexpr int kShortestColumn = 40;
    return box.width > kShortestRow || box.height > kShortestColumn;
}

}  // namespace

void qvFindPageRectBoxes(const cv::Mat& gray, std::vector<cv::Rect>* paperNumberBoxes,
                         std::vector<cv::Rect>* roomSeatVBoxes, std::vector<cv::Rect>* roomSeatHBoxes,
                         std::vector<cv::Rect>* generalBoxes, std::vector<cv::Rect>* doubleScoreBoxes,
                         std::vector<cv::Rect>* singleScoreBoxes, std::vector<cv::Rect>* qrCodeBoxes,
                         std::vector<cv::Rect>* otherBoxes) {
    const Between qrCodeTop = below(qrCodeBoxes ? gray.rows / 2 : INT_MIN);
    // A box goes to the first window that it fits; the last takes any.
    const std::array windows{
        Window{.list = roomSeatHBoxes, .x = {160, 450}, .y = {100, 300}, .width = {240, 350}, .height = {65, 120}},
        Window{.list = paperNumberBoxes, .x = below(600), .y = below(360), .width = {170, 320}, .height = {35, 70}},
        Window{.list = roomSeatVBoxes, .x = below(300), .y = below(500), .width = {15, 60}, .height = {450, 700}},
        Window{.list = qrCodeBoxes, .x = {100, 400}, .y = qrCodeTop, .width = {260, 320}, .height = {230, 280}},
        Window{.list = doubleScoreBoxes, .width = {86, 120}, .height = {50, 80}, .mergesDuplicates = true},
        Window{.list = singleScoreBoxes,
               .width = {30, 110},
               .height = {35, 125},
               .hasShape = isNearlySquare,
               .mergesDuplicates = true},
        Window{.list = generalBoxes, .width = {30, 800}, .height = {20, 900}, .hasShape = hasRoomForQuestion},
        Window{.list = otherBoxes},
    };
    for (const Window& window : windows) {
        if (window.list)
            window.list->clear();
    }
    std::vector<cv::Rect> boxes;
    qvFindRectBoxes(gray, boxes);
    for (const cv::Rect& box : boxes)
        std::ranges::find_if(windows, [&](const Window& window) { return window.fits(box); })->collect(box);
}
