#include "sheets/flow.h"

#include <stdexcept>

#include "sheets/sheets.h"

namespace sheets {
namespace {

constexpr int kFrontTop = 422;
constexpr int kThinFrontTop = 118;
constexpr int kPageTop = kTop + 30;
constexpr int kPageBottom = kBottom - 14;
constexpr int kHeadingHeight = 26;
constexpr int kBlockGap = 10;
constexpr std::wstring_view kOrdinals = L"一二三四五六七八九十";

}  // namespace

Flow::Flow(Canvas& canvas, int pages, int frontLeft, bool thinHeader)
    : canvas_(canvas), pages_(pages), next_(frontLeft, thinHeader ? kThinFrontTop : kFrontTop) {}

void Flow::startSection(std::wstring_view name) {
    heading_ = {kOrdinals[sections_++ % kOrdinals.size()], L'、'};
    heading_ += name;
}

cv::Rect Flow::take(int height) {
    turnPageUnlessRoomFor(height);
    if (! heading_.empty()) {
        canvas_.text(heading_, next_ + cv::Point(0, kHeadingHeight / 2 - 2), {.size = 14, .face = Face::Serif});
        heading_.clear();
        next_.y += kHeadingHeight;
    }
    const cv::Rect block(next_, cv::Size(page_ * kPageWidth + kRight - next_.x, height));
    next_.y += height + kBlockGap;
    return block;
}

void Flow::turnPageUnlessRoomFor(int height) {
    if (next_.y + (heading_.empty() ? 0 : kHeadingHeight) + height <= kPageBottom)
        return;
    if (++page_ == pages_)
        throw std::invalid_argument("the sections do not fit on the sheet");
    next_ = {page_ * kPageWidth + kLeft, kPageTop};
}

}  // namespace sheets
