#include "ocr/identity/student_number_frame.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <array>
#include <functional>

#include "foundation/check.h"
#include "ocr/grids/axis.h"
#include "ocr/grids/masks.h"
#include "ocr/grids/rects.h"

namespace {

// Sizes are pixels of the joined page image, 100 to the inch.
const cv::Matx<float, 5, 5> kHorizontalLineKernel{
    0.04F,  0.06F,  0.10F,  0.06F,  0.04F,   //
    0.02F,  0.04F,  0.08F,  0.04F,  0.02F,   //
    -0.10F, -0.20F, -0.40F, -0.20F, -0.10F,  //
    0.02F,  0.04F,  0.08F,  0.04F,  0.02F,   //
    0.04F,  0.06F,  0.10F,  0.06F,  0.04F,
};
constexpr int kMinLineContrast = 30;  // grey levels
constexpr int kLineLengthening = 5;
constexpr int kLineWidening = 11;  // so that a slanting line still fills a straight row
constexpr int kMinLinePiece = 45;
constexpr int kLineClosing = 11;
constexpr int kMinFrameHeight = 180;
constexpr int kMaxFrameHeight = 260;

// The header lines, in shares of the frame's height and width.
constexpr std::array kHeaderLineDepths{0.1, 0.22};
constexpr double kHeaderLineTolerance = 0.02;
constexpr double kMinHeaderLineInk = 0.8;

// Squared paper holds frames by the thousand, and fitting them all would take minutes.
constexpr std::size_t kMaxFrames = 100;

// A row or column that holds enough of a printed line to be a side of the frame.
struct Line {
    int position;
    QvRunningSum mask;
    QvRunningSum contrast;

    bool isClear(int first, int length) const { return contrast.mean(first, length) >= kMinLineContrast; }
    bool isSide(int first, int length) const {
        return mask.sum(first, length) == length * UCHAR_MAX && isClear(first, length);
    }
};

using LineRefs = std::vector<std::reference_wrapper<const Line>>;

struct Lines {
    cv::Mat mask;
    std::vector<Line> sides;
};

Lines linesAlong(const cv::Mat& gray, QvAxis direction, int minLength) {
    const bool rows = direction == QvAxis::X;
    cv::Mat contrast;
    cv::filter2D(gray, contrast, CV_8U, rows ? kHorizontalLineKernel : kHorizontalLineKernel.t());
    Lines lines{qvMaskAbove(contrast, kMinLineContrast), {}};
    qvDilateMask(lines.mask, qvAlong(direction, kLineLengthening, kLineWidening));
    qvOpenMask(lines.mask, qvAlong(direction, kMinLinePiece), QvOutside::Blank);
    qvCloseMask(lines.mask, qvAlong(direction, kLineClosing), QvOutside::Blank);

    const std::vector<double> means = qvLineMeans(contrast, qvAcross(direction));
    const double minMean = static_cast<double>(kMinLineContrast * minLength) / (rows ? gray.cols : gray.rows);
    for (int at = 0; at < std::ssize(means); ++at) {
        const auto lineOf = [&](const cv::Mat& image) { return rows ? image.row(at) : image.col(at); };
        if (means[at] >= minMean && cv::countNonZero(lineOf(lines.mask)) >= minLength)
            lines.sides.push_back({at, QvRunningSum(lineOf(lines.mask)), QvRunningSum(lineOf(contrast))});
    }
    return lines;
}

// The lines that would close a frame of such a length after `first`, the furthest first.
LineRefs oppositeSides(const Lines& lines, const Line& first, int minLength, int maxLength) {
    const auto begin = std::ranges::lower_bound(lines.sides, first.position + minLength - 1, {}, &Line::position);
    const auto end =
        std::ranges::lower_bound(begin, lines.sides.end(), first.position + maxLength, {}, &Line::position);
    return LineRefs(std::reverse_iterator(end), std::reverse_iterator(begin));
}

bool hasHeaderLines(const cv::Mat& frameRows) {
    const int tolerance = std::max(1, cvRound(kHeaderLineTolerance * frameRows.rows));
    return std::ranges::all_of(kHeaderLineDepths, [&](double depth) {
        const int expected = cvRound(depth * frameRows.rows);
        for (int y = expected - tolerance; y <= expected + tolerance; ++y) {
            if (cv::countNonZero(frameRows.row(y)) >= kMinHeaderLineInk * frameRows.cols)
                return true;
        }
        return false;
    });
}

class FrameSearch {
public:
    FrameSearch(const cv::Mat& gray, int minWidth, int maxWidth)
        : minWidth_(minWidth),
          maxWidth_(maxWidth),
          rows_(linesAlong(gray, QvAxis::X, minWidth)),
          columns_(linesAlong(gray, QvAxis::Y, kMinFrameHeight)) {}

    void collect(std::vector<cv::Rect>& frames) const {
        for (const Line& left : columns_.sides) {
            for (const Line& top : rows_.sides) {
                if (isCorner(left, top))
                    collectFrom(left, top, frames);
                if (frames.size() >= kMaxFrames)
                    return;
            }
        }
    }

private:
    bool isCorner(const Line& left, const Line& top) const {
        return qvRectInside({left.position, top.position, minWidth_, kMinFrameHeight}, rows_.mask.size()) &&
               left.isSide(top.position, kMinFrameHeight) && top.isSide(left.position, minWidth_);
    }

    void collectFrom(const Line& left, const Line& top, std::vector<cv::Rect>& frames) const {
        for (const Line& right : oppositeSides(columns_, left, minWidth_, maxWidth_)) {
            for (const Line& bottom : oppositeSides(rows_, top, kMinFrameHeight, kMaxFrameHeight)) {
                const cv::Rect frame(cv::Point(left.position, top.position),
                                     cv::Point(right.position + 1, bottom.position + 1));
                const bool closed = top.isSide(frame.x, frame.width) && bottom.isSide(frame.x, frame.width) &&
                                    left.isSide(frame.y, frame.height) && right.isSide(frame.y, frame.height);
                if (closed && ! qvFindSimilarRect(frames, frame, kQvSameFrame) && hasHeaderLines(rows_.mask(frame)))
                    frames.push_back(frame);
            }
        }
    }

    int minWidth_;
    int maxWidth_;
    Lines rows_;
    Lines columns_;
};

}  // namespace

void qvFindStudentNumberGrid(int minWidth, int maxWidth, const cv::Mat& gray, std::vector<cv::Rect>& rects) {
    QV_ASSERT(! gray.empty() && gray.type() == CV_8UC1);
    rects.clear();
    FrameSearch(gray, minWidth, maxWidth).collect(rects);
}
