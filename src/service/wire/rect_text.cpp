#include "service/wire/rect_text.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "foundation/aliyun_oss.h"
#include "foundation/format.h"
#include "foundation/text.h"

namespace {

// A separator at the very end starts no further piece.
std::vector<std::string_view> split(std::string_view text, char separator) {
    std::vector<std::string_view> pieces;
    while (! text.empty()) {
        pieces.push_back(text.substr(0, text.find(separator)));
        text.remove_prefix(std::min(pieces.back().size() + 1, text.size()));
    }
    return pieces;
}

template <typename ToText>
std::string joined(const std::vector<cv::Rect>& rects, ToText toText) {
    std::string text;
    for (const cv::Rect& rect : rects)
        text.append(text.empty() ? "" : ";").append(toText(rect));
    return text;
}

int* fieldNamed(cv::Rect& rect, char letter) {
    constexpr std::string_view kLetters = "xywhXYWH";
    const std::array fields{&rect.x, &rect.y, &rect.width, &rect.height};
    const size_t index = kLetters.find(letter);
    return index == std::string_view::npos ? nullptr : fields.at(index % fields.size());
}

bool spanInside(int64_t start, int64_t length, int64_t boundStart, int64_t boundLength) {
    return length > 0 && start >= boundStart && start + length <= boundStart + boundLength;
}

}  // namespace

std::string qvRectToOssText(const cv::Rect& rect) {
    return qvFormatString("x_%d,y_%d,w_%d,h_%d", rect.x, rect.y, rect.width, rect.height);
}

std::string qvRectListToOssText(const std::vector<cv::Rect>& rects) {
    return joined(rects, qvRectToOssText);
}

cv::Rect qvParseRectText(std::string_view text) {
    cv::Rect rect;
    for (const std::string_view piece : split(text, ',')) {
        if (piece.size() < 3 || piece[1] != '_')
            continue;
        if (int* field = fieldNamed(rect, piece[0]))
            *field = lwLeadingInt(piece.substr(2));
    }
    return rect;
}

std::vector<cv::Rect> qvParseRectListText(std::string_view text) {
    std::vector<cv::Rect> rects;
    for (const std::string_view piece : split(text, ';'))
        rects.push_back(qvParseRectText(piece));
    return rects;
}

std::string qvOssCropUrl(const std::string& url, const cv::Rect& rect, const cv::Rect& bound, int rotation) {
    const cv::Rect clipped = rect & bound;
    const cv::Rect& crop = clipped.empty() ? rect : clipped;
    return AliyunOss::imageProcessUrl(url, crop.x, crop.y, crop.width, crop.height, rotation);
}

std::string qvOssCropUrlList(const std::string& url, const std::vector<cv::Rect>& rects, const cv::Rect& bound) {
    return joined(rects, [&](const cv::Rect& rect) { return qvOssCropUrl(url, rect, bound, 0); });
}

bool qvRectInside(const cv::Rect& rect, const cv::Rect& bound) {
    return spanInside(rect.x, rect.width, bound.x, bound.width) &&
           spanInside(rect.y, rect.height, bound.y, bound.height);
}

cv::RotatedRect qvRotatedRectFromRect(const cv::Rect& rect) {
    const cv::Rect2f box = rect;
    return {cv::Point2f(box.x + box.width / 2, box.y + box.height / 2), box.size(), 0};
}
