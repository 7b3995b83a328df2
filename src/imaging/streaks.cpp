#include "imaging/streaks.h"

#include <opencv2/core.hpp>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <utility>

#include "foundation/check.h"
#include "imaging/image_helpers.h"

namespace {

// Darker than this share of the paper is print, as ink is where the print is compared with a model's. A streak may be
// lighter: a line of grey a pixel wide on the scan that lies between two pixels of the page greys both but little.
constexpr double kPrintShareOfPaper = 0.8;
constexpr double kStreakShareOfPaper = 0.9;
// The paper is the middle level of every so many pixels of every so many rows: no page is mostly ink.
constexpr int kPaperSampleStep = 16;
constexpr int kPaperSampleStepAcross = 4;

// Of a line's length: dark along this much of it, where no pencil mark, hatching or letter goes on so long, and
// within the image along half of it at least. The rest allows for light pencil and paper that the line crosses.
constexpr double kMinDarkShare = 0.7;
constexpr double kMinInsideShare = 0.5;
// Pixels across: dust on the glass draws a line a pixel or two wide at 100 dpi, which greys one more to each side
// where it lies between two; a wider one is some other thing.
constexpr int kMaxStreakWidth = 5;
// A line that lies between two columns of pixels darkens both, the one less than the dark level; a pixel to each side
// of it is wiped too.
constexpr int kFringe = 1;
// Pixels across a streak within which the model's print counts as beside it: the sheet lies within a pixel of it.
constexpr int kPrintSlack = 1;

// The lightest level that is dark on this image.
int lightestDarkOf(const cv::Mat& gray, double shareOfPaper) {
    LwcvHistogram counts{};
    for (int y = 0; y < gray.rows; y += kPaperSampleStep) {
        const uchar* row = gray.ptr(y);
        for (int x = 0; x < gray.cols; x += kPaperSampleStepAcross)
            ++counts[row[x]];
    }
    return cvCeil(shareOfPaper * lwcvMedianLevel(counts)) - 1;
}

// Of a line through the image: its pixels that lie on the image, and how many of those are dark.
struct LineCount {
    int inside = 0;
    int dark = 0;
    int darkWithNext = 0;  // where it or the next line is dark; counted at the samples alone

    bool isDarkAllAlong(int length) const {
        return inside >= kMinInsideShare * length && dark >= kMinDarkShare * inside;
    }
};

// Lines looked at in full: those dark at most of a few places along them, where no streak fails, and their
// neighbours, which tell how wide it is.
constexpr int kSamplesAlong = 32;
constexpr double kMinSampledDarkShare = 0.6;

// Whether a line, or it and the next together, may be dark all along by the samples: a line of grey that lies between
// two columns of pixels of a page cut out at a slant darkens now the one and now the other, each along part of it, and
// only the darker of the two at each place shows it all along.
bool mayBeDarkAllAlong(const LineCount& line, int LineCount::*dark) {
    return line.inside > 0 && line.*dark >= kMinSampledDarkShare * line.inside;
}

// The counts at every `step`th pixel along of each line, from `reach` before the first row (or column) on: place by
// place along, each across the image in one go.
std::vector<LineCount> sampledCounts(const cv::Mat& gray, bool down, double slope, int lightestDark, int step,
                                     int reach) {
    const LwcvLineAxes axes = lwcvLineAxes(gray, down);
    std::vector<LineCount> counts(axes.across + 2 * static_cast<std::size_t>(reach));
    for (int along = 0; along < axes.along; along += step) {
        // The pixel at `at` lies on line at + offset, as line i crosses this place at i - reach + shift.
        const int offset = reach - cvRound(slope * along);
        const auto isDark = [&](int at) {
            return (down ? gray.at<uchar>(along, at) : gray.at<uchar>(at, along)) <= lightestDark;
        };
        bool dark = axes.across > 0 && isDark(0);
        for (int at = 0; at < axes.across; ++at) {
            const bool nextDark = at + 1 < axes.across && isDark(at + 1);
            LineCount& line = counts[at + offset];
            ++line.inside;
            line.dark += dark ? 1 : 0;
            line.darkWithNext += dark || nextDark ? 1 : 0;
            dark = nextDark;
        }
    }
    return counts;
}

// The runs of lines that are dark all along, first and last, that are thin enough for a streak.
std::vector<std::pair<std::size_t, std::size_t>> thinRuns(const std::vector<bool>& darkAllAlong) {
    std::vector<std::pair<std::size_t, std::size_t>> runs;
    for (std::size_t i = 0; i < darkAllAlong.size();) {
        if (! darkAllAlong[i]) {
            ++i;
            continue;
        }
        const std::size_t first = i;
        while (i < darkAllAlong.size() && darkAllAlong[i])
            ++i;
        if (i - first <= kMaxStreakWidth)
            runs.emplace_back(first, i - 1);
    }
    return runs;
}

// The pixels of a streak in one row (down) or column (across), `slack` more to each side, as far as the image goes.
struct Span {
    int first;
    int last;
};

Span spanAt(const LwcvStreak& streak, int along, int slack, int across) {
    const int shift = cvRound(streak.slope * along);
    return {std::max(streak.first + shift - slack, 0), std::min(streak.last + shift + slack, across - 1)};
}

// At every `step`th place along the streak: whether it lies on the image, within `slack` pixels to either side, and
// whether anything there is dark.
LineCount countAlong(const cv::Mat& gray, const LwcvStreak& streak, int lightestDark, int step, int slack) {
    const LwcvLineAxes axes = lwcvLineAxes(gray, streak.down);
    LineCount count;
    for (int along = 0; along < axes.along; along += step) {
        const Span span = spanAt(streak, along, slack, axes.across);
        if (span.first > span.last)
            continue;
        ++count.inside;
        for (int at = span.first; at <= span.last; ++at) {
            if ((streak.down ? gray.at<uchar>(along, at) : gray.at<uchar>(at, along)) <= lightestDark) {
                ++count.dark;
                break;
            }
        }
    }
    return count;
}

}  // namespace

std::vector<LwcvStreak> lwcvFindStreaks(const cv::Mat& gray, bool down, double slope) {
    QV_ASSERT(gray.type() == CV_8UC1);
    if (gray.empty())
        return {};
    const int lightestDark = lightestDarkOf(gray, kStreakShareOfPaper);
    const LwcvLineAxes axes = lwcvLineAxes(gray, down);
    // Lines that leave the image at a side are looked at as far as they cross it.
    const int reach = static_cast<int>(std::ceil(std::abs(slope) * axes.along));
    const auto lineAt = [&](std::size_t i) {
        const int first = static_cast<int>(i) - reach;
        return LwcvStreak{down, slope, first, first};
    };
    const std::vector<LineCount> sampled =
        sampledCounts(gray, down, slope, lightestDark, std::max(axes.along / kSamplesAlong, 1), reach);
    std::vector<bool> darkAllAlong(sampled.size());
    std::vector<bool> counted(sampled.size());
    for (std::size_t i = 0; i < sampled.size(); ++i) {
        if (! mayBeDarkAllAlong(sampled[i], &LineCount::dark) &&
            ! mayBeDarkAllAlong(sampled[i], &LineCount::darkWithNext))
            continue;
        const std::size_t last = std::min(i + kMaxStreakWidth + 1, sampled.size() - 1);
        for (std::size_t j = i - std::min<std::size_t>(i, kMaxStreakWidth + 1); j <= last; ++j) {
            if (! counted[j])
                darkAllAlong[j] = countAlong(gray, lineAt(j), lightestDark, 1, 0).isDarkAllAlong(axes.along);
            counted[j] = true;
        }
    }
    for (std::size_t j = 0; j + 1 < sampled.size(); ++j) {
        if (counted[j] && counted[j + 1] && ! darkAllAlong[j] && ! darkAllAlong[j + 1] &&
            mayBeDarkAllAlong(sampled[j], &LineCount::darkWithNext)) {
            const LwcvStreak pair{down, slope, lineAt(j).first, lineAt(j + 1).first};
            darkAllAlong[j] = darkAllAlong[j + 1] =
                countAlong(gray, pair, lightestDark, 1, 0).isDarkAllAlong(axes.along);
        }
    }
    std::vector<LwcvStreak> streaks;
    for (const auto& [first, last] : thinRuns(darkAllAlong))
        streaks.push_back({down, slope, lineAt(first).first, lineAt(last).first});
    return streaks;
}

std::vector<double> lwcvDarkSharesAlong(const cv::Mat& gray, const std::vector<LwcvStreak>& streaks, int slack) {
    QV_ASSERT(gray.type() == CV_8UC1);
    if (gray.empty())
        return std::vector<double>(streaks.size(), 0);
    const int lightestDark = lightestDarkOf(gray, kStreakShareOfPaper);
    std::vector<double> shares;
    for (const LwcvStreak& streak : streaks) {
        const LineCount count = countAlong(gray, streak, lightestDark, 1, slack);
        shares.push_back(count.inside == 0 ? 0 : static_cast<double>(count.dark) / count.inside);
    }
    return shares;
}

void lwcvWipeStreak(cv::Mat& image, const LwcvStreak& streak, const cv::Mat& printed, LwcvStreakFill fill) {
    QV_ASSERT(image.depth() == CV_8U);
    QV_ASSERT(printed.empty() || (printed.type() == CV_8UC1 && printed.size() == image.size()));
    const LwcvLineAxes axes = lwcvLineAxes(image, streak.down);
    const int lightestDark = printed.empty() ? -1 : lightestDarkOf(printed, kPrintShareOfPaper);
    const auto isPrinted = [&](int along, int at) {
        return (streak.down ? printed.at<uchar>(along, at) : printed.at<uchar>(at, along)) <= lightestDark;
    };
    const int channels = image.channels();
    const auto pixel = [&](int along, int at) {
        return streak.down ? image.ptr(along) + static_cast<std::ptrdiff_t>(at) * channels
                           : image.ptr(at) + static_cast<std::ptrdiff_t>(along) * channels;
    };
    // The form's print beside a streak, as its box's edge along which a streak runs, says nothing of a mark under it:
    // painted darker, the streak takes the other side where that one is not print.
    const auto isPrintBeside = [&](int along, int at) {
        if (printed.empty() || fill == LwcvStreakFill::Lighter)
            return false;
        for (int near = std::max(at - kPrintSlack, 0); near <= std::min(at + kPrintSlack, axes.across - 1); ++near) {
            if (isPrinted(along, near))
                return true;
        }
        return false;
    };
    const auto sum = [&](const uchar* colour) { return std::accumulate(colour, colour + channels, 0); };
    for (int along = 0; along < axes.along; ++along) {
        const int shift = cvRound(streak.slope * along);
        const int before = streak.first + shift - 1 - kFringe;
        const int after = streak.last + shift + 1 + kFringe;
        const bool beforeOnImage = before >= 0 && before < axes.across;
        const bool afterOnImage = after >= 0 && after < axes.across;
        const bool printBefore = beforeOnImage && isPrintBeside(along, before);
        const bool printAfter = afterOnImage && isPrintBeside(along, after);
        const bool hasBefore = beforeOnImage && ! (printBefore && ! printAfter);
        const bool hasAfter = afterOnImage && ! (printAfter && ! printBefore);
        if (! hasBefore && ! hasAfter)
            continue;
        const uchar* side = pixel(along, hasBefore ? before : after);
        if (hasBefore && hasAfter && (sum(pixel(along, after)) > sum(side)) == (fill == LwcvStreakFill::Lighter))
            side = pixel(along, after);
        for (int at = std::max(before + 1, 0); at <= std::min(after - 1, axes.across - 1); ++at) {
            if (! printed.empty() && isPrinted(along, at))
                continue;
            std::copy_n(side, channels, pixel(along, at));
        }
    }
}
