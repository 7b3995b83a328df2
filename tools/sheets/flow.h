// Hands out the room below the header from top to bottom, page after page.
#pragma once

#include <string>

#include "sheets/canvas.h"

namespace sheets {

// The centres of the four corner marks on a page.
constexpr int kLeft = 80;
constexpr int kRight = 720;
constexpr int kTop = 52;
constexpr int kBottom = 1092;

class Flow {
public:
    // `thinHeader` leaves the front page's header all but the title's room.
    Flow(Canvas& canvas, int pages, int frontLeft, bool thinHeader);

    // The heading waits for the next block, so that it never ends a page alone.
    void startSection(std::wstring_view name);

    // The next block, from margin to margin.
    cv::Rect take(int height);

private:
    void turnPageUnlessRoomFor(int height);

    Canvas& canvas_;
    int pages_;
    cv::Point next_;
    int page_ = 0;
    size_t sections_ = 0;
    std::wstring heading_;
};

}  // namespace sheets
