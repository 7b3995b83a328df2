#include "imaging/shadows.h"

#include <opencv2/core.hpp>

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <optional>
#include <span>

#include "foundation/check.h"
#include "imaging/image_helpers.h"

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
// A sheet folded by hand is folded a little askew, so its fold's shadow may cross the page's columns or rows. It is
// looked for in strips across an eighth of the page each, along which a fold askew by up to some three degrees moves
// less than a band is wide, and its bands in the strips must lie on one line, within a few pixels. One strip at an end
// may miss it. The strips are cut of the part of the page that the scan covers: past the scan's edge the join paints
// paper, and a sheet of a print run a little longer than the model's leaves the scan at both ends.
constexpr int kStrips = 8;
constexpr int kMinStrips = kStrips - 1;
constexpr double kMaxSlope = 0.05;  // pixels sideways for each along
constexpr int kStripSlack = 3;
// Pixels sideways over the whole page: a band that moves less is lifted along the page's own lines, as one that runs
// straight along them.
constexpr int kMinAskewShift = 2;
// Lines to either side of a fold askew that are looked along again, at its slope: room for the widest band and its
// fades.
constexpr int kAskewReach = kMaxShadowWidth + kMaxFade + kStripSlack;

bool isShadowed(int lightest, int paper) {
    return lightest < kShadowedPaper * paper;
}

// The lightest of every kSampleStep-th pixel down each column, or of every pixel along each row, of the places from
// `from` to `to` along them.
std::vector<int> lightestAlong(const cv::Mat& gray, bool down, int from, int to) {
    std::vector<int> lightest(down ? gray.cols : gray.rows, 0);
    if (from >= to)
        return lightest;
    if (down) {
        std::vector<uchar> columns(gray.cols, 0);
        for (int y = (from + kSampleStep - 1) / kSampleStep * kSampleStep; y < to; y += kSampleStep) {
            const uchar* row = gray.ptr(y);
            for (int x = 0; x < gray.cols; ++x)
                columns[x] = std::max(columns[x], row[x]);
        }
        std::ranges::copy(columns, lightest.begin());
    } else {
        // Every pixel of a row: taken in one go, that costs less than every fourth.
        for (int y = 0; y < gray.rows; ++y) {
            const uchar* row = gray.ptr(y);
            lightest[y] = *std::max_element(row + from, row + to);
        }
    }
    return lightest;
}

std::vector<int> lightestAlong(const cv::Mat& gray, bool down) {
    return lightestAlong(gray, down, 0, lwcvLineAxes(gray, down).along);
}

// The same in kStrips strips, one after the other along the lines.
using Strips = std::array<std::vector<int>, kStrips>;

// Places along the lines, from `from` to before `to`: where the scan covers them.
struct Stretch {
    int from;
    int to;

    int stripStart(int strip) const { return from + strip * (to - from) / kStrips; }
    double stripMiddle(int strip) const { return from + (strip + 0.5) * (to - from) / kStrips; }
};

Stretch seenAlong(const cv::Rect& seen, bool down) {
    return down ? Stretch{seen.y, seen.br().y} : Stretch{seen.x, seen.br().x};
}

Strips lightestInStrips(const cv::Mat& gray, bool down, const Stretch& seen) {
    Strips strips;
    for (int strip = 0; strip < kStrips; ++strip)
        strips[strip] = lightestAlong(gray, down, seen.stripStart(strip), seen.stripStart(strip + 1));
    return strips;
}

// Along the whole lines, as the strips together see them.
std::vector<int> lightestOfAll(const Strips& strips) {
    std::vector<int> lightest = strips.front();
    for (const std::vector<int>& strip : strips)
        std::ranges::transform(lightest, strip, lightest.begin(), [](int a, int b) { return std::max(a, b); });
    return lightest;
}

// The same along `count` lines of `slope` from line `first` on, each of which crosses place `along` at its line plus
// slope times `along`, rounded, from place `from` to `to` along them. A line that leaves the image is read where it
// lies on it.
std::vector<int> lightestAlongAskew(const cv::Mat& gray, bool down, double slope, int first, int count, int from,
                                    int to) {
    const LwcvLineAxes axes = lwcvLineAxes(gray, down);
    std::vector<int> lightest(count, 0);
    const int step = down ? kSampleStep : 1;
    for (int along = (from + step - 1) / step * step; along < std::min(to, axes.along); along += step) {
        const int shift = cvRound(slope * along);
        const int begin = std::max(first + shift, 0);
        const int end = std::min(first + shift + count, axes.across);
        for (int at = begin; at < end; ++at) {
            const uchar level = down ? gray.at<uchar>(along, at) : gray.at<uchar>(at, along);
            int& line = lightest[at - shift - first];
            line = std::max<int>(line, level);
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

// The lines from `first` to before `last` that are shadowed, as a fold shadows them.
struct Band {
    int first;
    int last;

    double middle() const { return (first + last - 1) / 2.0; }
    bool holds(double line) const { return line >= first - kStripSlack && line <= last - 1 + kStripSlack; }
};

std::vector<Band> foldBands(const std::vector<int>& lightest, int paper) {
    std::vector<Band> bands;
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
        if (width >= kMinShadowWidth && width <= kMaxShadowWidth && std::ranges::min(band) >= kDarkestShadow * paper)
            bands.push_back({static_cast<int>(first), static_cast<int>(i)});
    }
    return bands;
}

// The band and the lines to either side that it fades over, each lifted to the paper; `lightest` begins at line
// `offset`.
LwcvShadow shadowOf(const std::vector<int>& lightest, const Band& band, int paper, bool down, double slope,
                    int offset) {
    const auto lines = static_cast<int>(lightest.size());
    const auto fades = [&](int line) { return lightest[line] < kFadedPaper * paper; };
    int from = band.first;
    while (from > 0 && band.first - from < kMaxFade && fades(from - 1))
        --from;
    int to = band.last;
    while (to < lines && to - band.last < kMaxFade && fades(to))
        ++to;
    LwcvShadow shadow{down, from + offset, slope, {}};
    for (int line = from; line < to; ++line)
        shadow.lift.push_back(static_cast<float>(paper) / static_cast<float>(lightest[line]));
    return shadow;
}

// Where the middle of the shadow's lines crosses the middle of the page.
double middleOf(const LwcvShadow& shadow, int length) {
    return shadow.first + (static_cast<double>(shadow.lift.size()) - 1) / 2 + shadow.slope * length / 2;
}

// Whether `shadow` crosses the middle of the page near `middle`.
bool liesAt(const LwcvShadow& shadow, bool down, double middle, int length) {
    return shadow.down == down &&
           std::abs(middleOf(shadow, length) - middle) < static_cast<double>(shadow.lift.size()) / 2 + kStripSlack;
}

// A fold askew: bands in strips `top` to `bottom` that lie on a line from the first of them to the last, through a
// band of each between. The line's place at the start of the page, its slope, and where along it the strips lie.
struct Line {
    double place;
    double slope;
    int from;
    int to;
};

using StripBands = std::array<std::vector<Band>, kStrips>;

std::optional<Line> lineThrough(const StripBands& strips, int top, int bottom, const Band& first, const Band& last,
                                const Stretch& seen) {
    const double slope = (last.middle() - first.middle()) / (seen.stripMiddle(bottom) - seen.stripMiddle(top));
    if (std::abs(slope) > kMaxSlope)
        return std::nullopt;
    const double place = first.middle() - slope * seen.stripMiddle(top);
    for (int strip = top + 1; strip < bottom; ++strip) {
        const double there = place + slope * seen.stripMiddle(strip);
        if (std::ranges::none_of(strips[strip], [&](const Band& band) { return band.holds(there); }))
            return std::nullopt;
    }
    return Line{place, slope, seen.stripStart(top), seen.stripStart(bottom + 1)};
}

// Looks along the line again at its slope, where its strips lie, for the band that crosses it.
std::optional<LwcvShadow> askewShadowAlong(const cv::Mat& gray, bool down, const Line& line, int paper) {
    const int first = cvRound(line.place) - kAskewReach;
    const std::vector<int> lightest =
        lightestAlongAskew(gray, down, line.slope, first, 2 * kAskewReach + 1, line.from, line.to);
    for (const Band& band : foldBands(lightest, paper)) {
        if (band.holds(kAskewReach) && band.first > 0 && band.last < static_cast<int>(lightest.size()))
            return shadowOf(lightest, band, paper, down, line.slope, first);
    }
    return std::nullopt;
}

// Lines through the bands of every strip first, then through those of all but one at either end.
std::vector<Line> linesThroughStrips(const StripBands& strips, const Stretch& seen) {
    std::vector<Line> lines;
    for (int missed = 0; missed <= kStrips - kMinStrips; ++missed) {
        for (int top = 0; top <= missed; ++top) {
            const int bottom = kStrips - 1 - (missed - top);
            for (const Band& first : strips[top]) {
                for (const Band& last : strips[bottom]) {
                    if (const std::optional<Line> line = lineThrough(strips, top, bottom, first, last, seen))
                        lines.push_back(*line);
                }
            }
        }
    }
    return lines;
}

// A band found straight along the page's lines stands, unless the line through the strips is askew: then its lines
// were lifted by their lightest, where they leave the shadow, and the askew one takes its place.
void findAskewShadows(const cv::Mat& gray, bool down, const Strips& lightest, const Stretch& seen, int paper,
                      std::vector<LwcvShadow>& shadows) {
    const int length = lwcvLineAxes(gray, down).along;
    StripBands strips;
    for (int strip = 0; strip < kStrips; ++strip)
        strips[strip] = foldBands(lightest[strip], paper);
    for (const Line& line : linesThroughStrips(strips, seen)) {
        const double middle = line.place + line.slope * length / 2;
        const bool askew = std::abs(line.slope) * length >= kMinAskewShift;
        const auto taken = [&](const LwcvShadow& shadow) {
            return (! askew || shadow.slope != 0) && liesAt(shadow, down, middle, length);
        };
        if (std::ranges::any_of(shadows, taken))
            continue;
        std::optional<LwcvShadow> shadow = askewShadowAlong(gray, down, line, paper);
        if (! shadow)
            continue;
        std::erase_if(shadows, [&](const LwcvShadow& straight) { return liesAt(straight, down, middle, length); });
        shadows.push_back(std::move(*shadow));
    }
}

}  // namespace

std::vector<LwcvShadow> lwcvFindShadows(const cv::Mat& gray, cv::Rect seen) {
    QV_ASSERT(gray.type() == CV_8UC1);
    seen = seen.empty() ? cv::Rect({}, gray.size()) : seen & cv::Rect({}, gray.size());
    std::vector<LwcvShadow> shadows;
    if (seen.empty())
        return shadows;
    for (const bool down : {true, false}) {
        const Stretch along = seenAlong(seen, down);
        const Strips strips = lightestInStrips(gray, down, along);
        const std::vector<int> lightest = lightestOfAll(strips);
        const int paper = paperOf(lightest);
        for (const Band& band : foldBands(lightest, paper))
            shadows.push_back(shadowOf(lightest, band, paper, down, 0, 0));
        findAskewShadows(gray, down, strips, along, paper, shadows);
    }
    return shadows;
}

bool lwcvIsLightAlong(const cv::Mat& gray, const LwcvShadow& shadow) {
    QV_ASSERT(gray.type() == CV_8UC1);
    const int paper = paperOf(lightestAlong(gray, shadow.down));
    const std::vector<int> lightest = lightestAlongAskew(gray, shadow.down, shadow.slope, shadow.first,
                                                         static_cast<int>(shadow.lift.size()), 0, INT_MAX);
    return std::ranges::none_of(lightest, [&](int line) { return isShadowed(line, paper); });
}

void lwcvLiftShadow(cv::Mat& image, const LwcvShadow& shadow) {
    QV_ASSERT(image.depth() == CV_8U);
    const LwcvLineAxes axes = lwcvLineAxes(image, shadow.down);
    const int channels = image.channels();
    const auto count = static_cast<int>(shadow.lift.size());
    for (int along = 0; along < axes.along; ++along) {
        const int first = shadow.first + cvRound(shadow.slope * along);
        for (int line = std::max(first, 0); line < std::min(first + count, axes.across); ++line) {
            uchar* pixel = shadow.down ? image.ptr(along, line) : image.ptr(line, along);
            // As convertTo scales a pixel: the product in single precision, rounded to the nearest.
            const float lift = shadow.lift[line - first];
            for (int c = 0; c < channels; ++c)
                pixel[c] = cv::saturate_cast<uchar>(static_cast<float>(pixel[c]) * lift);
        }
    }
}
