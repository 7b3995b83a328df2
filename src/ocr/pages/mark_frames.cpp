#include "ocr/pages/mark_frames.h"

#include <algorithm>
#include <span>

#include "ocr/pages/angles.h"
#include "ocr/pages/page_geometry.h"

namespace {

constexpr double kMinFrameWidth = 480;
constexpr double kMaxFrameWidth = 1000;
constexpr double kMinFrameHeight = 880;
constexpr double kMaxFrameHeight = 1200;
constexpr double kMaxCornerDistance = 40;
constexpr double kSameFrameTolerance = 5;

constexpr double kRightAngleToleranceDegrees = 2;
constexpr double kSameFrameDegrees = 1;

// The search grows with the fourth power of the squares. A scan carries eight for each page; a patterned
// one can have thousands, of which only the best formed are kept.
constexpr std::size_t kMaxSquares = 80;

std::optional<cv::RotatedRect> frameOf(cv::Point2f center, double width, double height, cv::Point2f alongWidth) {
    if (width < kMinFrameWidth || width > kMaxFrameWidth || height < kMinFrameHeight || height > kMaxFrameHeight)
        return std::nullopt;
    return cv::RotatedRect(center, cv::Size2d(width, height),
                           static_cast<float>(qvNormalizedAngle(qvDirectionOf(alongWidth))));
}

std::vector<cv::Point2f> squareCenters(std::vector<QvPageMark> marks) {
    std::erase_if(marks, [](const QvPageMark& mark) { return mark.kind != QV_MARK_SQUARE; });
    if (marks.size() > kMaxSquares) {
        std::ranges::stable_sort(marks, std::greater(), &QvPageMark::score);
        marks.resize(kMaxSquares);
    }
    std::vector<cv::Point2f> centers(marks.size());
    std::ranges::transform(marks, centers.begin(), &QvPageMark::center);
    return centers;
}

bool spanAFrame(cv::Point2f a, cv::Point2f b, cv::Point2f c) {
    const double base = cv::norm(c - b);
    return std::min({base, cv::norm(b - a), cv::norm(c - a)}) >= kMinFrameWidth &&
           std::abs((c - b).cross(a - b)) / base >= kMinFrameWidth;
}

bool isSameFrame(const cv::RotatedRect& a, const cv::RotatedRect& b) {
    return std::abs(a.size.width - b.size.width) < kSameFrameTolerance &&
           std::abs(a.size.height - b.size.height) < kSameFrameTolerance &&
           cv::norm(a.center - b.center) < kSameFrameTolerance &&
           qvAngleDifference(a.angle, b.angle) < kSameFrameDegrees;
}

// Four marks place a page better than three, so their frames go first and the triple's only if it is new.
void appendFrames(std::vector<cv::RotatedRect>& frames, const std::array<cv::Point2f, 3>& triple,
                  std::span<const cv::Point2f> fourths) {
    const auto& [a, b, c] = triple;
    const auto ofThree = spanAFrame(a, b, c) ? qvPageRectFromThreeMarks(triple) : std::nullopt;
    if (! ofThree)
        return;
    for (const cv::Point2f fourth : fourths) {
        if (const auto ofFour = qvPageRectFromFourMarks({a, b, c, fourth}))
            frames.push_back(*ofFour);
    }
    if (std::ranges::none_of(frames, [&](const cv::RotatedRect& frame) { return isSameFrame(frame, *ofThree); }))
        frames.push_back(*ofThree);
}

}  // namespace

std::optional<cv::RotatedRect> qvPageRectFromThreeMarks(std::array<cv::Point2f, 3> corners) {
    // A triangle has at most one angle near a right one that also leaves sides of a frame's lengths.
    for (std::size_t i = 0; i < corners.size(); ++i) {
        const cv::Point2f vertex = corners[i];
        cv::Point2f nearer = corners[(i + 1) % 3];
        cv::Point2f farther = corners[(i + 2) % 3];
        const double angle = qvTurnBetween(qvDirectionOf(nearer - vertex), qvDirectionOf(farther - vertex));
        if (std::abs(angle - kRightAngle) > kRightAngleToleranceDegrees)
            continue;
        if (cv::norm(nearer - vertex) > cv::norm(farther - vertex))
            std::swap(nearer, farther);
        return frameOf((nearer + farther) / 2, cv::norm(nearer - vertex), cv::norm(farther - vertex), vertex - nearer);
    }
    return std::nullopt;
}

std::optional<cv::RotatedRect> qvPageRectFromFourMarks(std::array<cv::Point2f, 4> corners) {
    const auto& [m0, m1, m2, m3] = corners;
    const cv::Point2f center = (m0 + m1 + m2 + m3) / 4;
    std::ranges::sort(corners, {}, [&](cv::Point2f corner) { return qvDirectionOf(corner - center); });
    const double across = (cv::norm(m2 - m3) + cv::norm(m1 - m0)) / 2;
    const double down = (cv::norm(m2 - m1) + cv::norm(m3 - m0)) / 2;
    const auto frame = across > down ? frameOf(center, down, across, (m3 - m0) + (m2 - m1))
                                     : frameOf(center, across, down, (m2 - m3) + (m1 - m0));
    const auto isAtACorner = [&](cv::Point2f mark) {
        return std::ranges::any_of(qvCornersOf(*frame),
                                   [&](cv::Point2f corner) { return cv::norm(mark - corner) <= kMaxCornerDistance; });
    };
    return frame && std::ranges::all_of(corners, isAtACorner) ? frame : std::nullopt;
}

std::vector<cv::RotatedRect> qvFindMarkFrames(const std::vector<QvPageMark>& marks) {
    const std::vector<cv::Point2f> squares = squareCenters(marks);
    std::vector<cv::RotatedRect> frames;
    for (std::size_t i = 0; i < squares.size(); ++i) {
        for (std::size_t j = i + 1; j < squares.size(); ++j) {
            for (std::size_t k = j + 1; k < squares.size(); ++k)
                appendFrames(frames, {squares[i], squares[j], squares[k]}, std::span(squares).subspan(k + 1));
        }
    }
    return frames;
}
