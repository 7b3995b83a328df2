#include "imaging/qr/qr_geometry.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>

#include "foundation/check.h"

namespace {

constexpr double kFullTurn = 360 * kLwqrDegree;

// Lines that meet further out than this are parallel for any image, and the point would overflow the arithmetic.
constexpr double kMaxCoordinate = 1e8;

}  // namespace

double lwqrDistance(cv::Point a, cv::Point b) {
    return cv::norm(a - b);
}

double lwqrDirection(cv::Point from, cv::Point to) {
    return std::atan2(to.y - from.y, to.x - from.x);
}

double lwqrClockwiseTurn(double from, double to) {
    const double turn = std::fmod(to - from, kFullTurn);
    return turn < 0 ? turn + kFullTurn : turn;
}

double lwqrTurnBetween(double a, double b) {
    const double turn = lwqrClockwiseTurn(b, a);
    return std::min(turn, kFullTurn - turn);
}

double lwqrAngleAt(cv::Point vertex, cv::Point p1, cv::Point p2) {
    return lwqrTurnBetween(lwqrDirection(vertex, p1), lwqrDirection(vertex, p2));
}

std::optional<cv::Point> lwqrIntersectLines(cv::Point p1, cv::Point p2, cv::Point q1, cv::Point q2) {
    const auto lineThrough = [](cv::Point a, cv::Point b) {
        return cv::Vec3d(a.x, a.y, 1).cross({1.0 * b.x, 1.0 * b.y, 1});
    };
    const cv::Vec3d meeting = lineThrough(p1, p2).cross(lineThrough(q1, q2));
    if (meeting[2] == 0)
        return std::nullopt;
    const cv::Point2d point(meeting[0] / meeting[2], meeting[1] / meeting[2]);
    if (cv::norm(point) > kMaxCoordinate)
        return std::nullopt;
    return cv::Point(point);
}

cv::Mat lwqrToGray(const cv::Mat& img) {
    QV_ASSERT(! img.empty() && (img.type() == CV_8UC1 || img.type() == CV_8UC3));
    if (img.channels() == 1)
        return img;
    cv::Mat gray;
    cv::cvtColor(img, gray, cv::COLOR_BGR2GRAY);
    return gray;
}

cv::Mat lwqrWarpQuad(const cv::Mat& gray, const LwqrQuad& corners, int size) {
    QV_ASSERT(! gray.empty() && size > 0);
    const auto last = static_cast<float>(size - 1);
    const std::array<cv::Point2f, 4> from = {corners[0], corners[1], corners[2], corners[3]};
    const std::array<cv::Point2f, 4> to = {{{0, 0}, {last, 0}, {last, last}, {0, last}}};
    cv::Mat square;
    cv::warpPerspective(gray, square, cv::getPerspectiveTransform(from.data(), to.data()), {size, size});
    return square;
}
