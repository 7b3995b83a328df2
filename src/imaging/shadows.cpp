#include "imaging/shadows.h"

#include <opencv2/core.hpp>

#include <algorithm>
#include <span>

#include "foundation/check.h"

namespace {

// Rows between those looked at down the columns: the lightest of them is a column's paper, since some fall between the
// marks.
constexpr int kSampleStep = 4;
// Of the page's paper: a fold darkens the paper along it by a tenth or more; a band darker than half is no shadow.
constexpr double kShadowedPaper = 0.9;
constexpr double kDarkestShadow = 0.5;
// Pixels at 100 dpi: a band thinner than this is a streak, and one wider is no fold.
constexpr int kMinShadowWidth = 6;
constexpr int kMaxShadowWidth = 80;
// A shadow fades out to either side of its band: as far as this many pixels, each line still darker than this share
// of the paper is lifted with it, so that no edge is left that looks like a line.
constexpr int kMaxFade = 12;
constexpr double kFadedPaper = 0.98;

// The lightest of every kSampleStep-th pixel down each column, or of every pixel along each row.
std::vector<int> lightestAlong(const cv::Mat& gray, bool down) {
    std::vector<int> lightest(down ? gray.cols : gray.rows, 0);
    if (down) {
        std::vector<uchar> columns(gray.cols, 0);
        for (int y = 0; y < gray.rows; y += kSampleStep) {
            const uchar* row = gray.ptr(y);
            for (int x = 0; x < gray.cols; ++x)
                columns[x] = std::max(columns[x], row[x]);
        }
        std::ranges::copy(columns, lightest.begin());
    } else {
        // Every pixel of a row: taken in one go, that costs less than every fourth.
        for (int y = 0; y < gray.rows; ++y) {
            const uchar* row = gray.ptr(y);
            uchar most = 0;
            for (int x = 0; x < gray.cols; ++x)
                most = std::max(most, row[x]);
            lightest[y] = most;
        }
    }
    return lightest;
}

// The paper of most lines.
int paperOf(std::vector<int> lightest) {
    if (lightest.empty())
        return 0;
    const auto middle = lightest.begin() + static_cast<std::ptrdiff_t>(lightest.size() / 2);
    std::ranges::nth_element(lightest, middle);
    return *middle;
}

bool isShadowed(int lightest, int paper) {
    return lightest < kShadowedPaper * paper;
}

}  // namespace

std::vector<LwcvShadow> lwcvFindShadows(const cv::Mat& gray) {
    QV_ASSERT(gray.type() == CV_8UC1);
    std::vector<LwcvShadow> shadows;
    for (const bool down : {true, false}) {
        const std::vector<int> lightest = lightestAlong(gray, down);
        const int paper = paperOf(lightest);
        for (std::size_t i = 0; i < lightest.size();) {
            if (! isShadowed(lightest[i], paper)) {
                ++i;
                continue;
            }
            const std::size_t first = i;
            while (i < lightest.size() && isShadowed(lightest[i], paper))
                ++i;
            const auto band = std::span(lightest).subspan(first, i - first);
            const auto width = static_cast<int>(band.size());
            const bool isFold = width >= kMinShadowWidth && width <= kMaxShadowWidth &&
                                std::ranges::min(band) >= kDarkestShadow * paper;
            if (! isFold)
                continue;
            const auto fades = [&](std::size_t line) { return lightest[line] < kFadedPaper * paper; };
            std::size_t from = first;
            while (from > 0 && first - from < kMaxFade && fades(from - 1))
                --from;
            std::size_t to = i;
            while (to < lightest.size() && to - i < kMaxFade && fades(to))
                ++to;
            LwcvShadow& shadow = shadows.emplace_back(LwcvShadow{down, static_cast<int>(from), {}});
            for (std::size_t line = from; line < to; ++line)
                shadow.lift.push_back(static_cast<float>(paper) / static_cast<float>(lightest[line]));
        }
    }
    return shadows;
}

bool lwcvIsLightAlong(const cv::Mat& gray, const LwcvShadow& shadow) {
    QV_ASSERT(gray.type() == CV_8UC1);
    const std::vector<int> lightest = lightestAlong(gray, shadow.down);
    const int paper = paperOf(lightest);
    for (std::size_t i = 0; i < shadow.lift.size(); ++i) {
        const std::size_t line = shadow.first + i;
        if (line >= lightest.size() || isShadowed(lightest[line], paper))
            return false;
    }
    return true;
}

void lwcvLiftShadow(cv::Mat& image, const LwcvShadow& shadow) {
    QV_ASSERT(image.depth() == CV_8U);
    for (std::size_t i = 0; i < shadow.lift.size(); ++i) {
        const int line = shadow.first + static_cast<int>(i);
        cv::Mat part = shadow.down ? image.col(line) : image.row(line);
        part.convertTo(part, -1, shadow.lift[i]);
    }
}
