// Directions in degrees, as cv::RotatedRect has them: clockwise from the x axis.
#pragma once

#include <opencv2/core/types.hpp>

#include <cmath>
#include <numbers>

constexpr double kRightAngle = 90;
constexpr double kHalfTurn = 180;
constexpr double kFullTurn = 360;

// In [0, 360).
inline double qvNormalizedAngle(double angle) {
    const double rest = std::fmod(angle, kFullTurn);
    return rest < 0 ? std::fmod(rest + kFullTurn, kFullTurn) : rest;
}

inline double qvDirectionOf(cv::Point2d vector) {
    return std::atan2(vector.y, vector.x) * kHalfTurn / std::numbers::pi;
}

// Between two directions: 0 to 180.
inline double qvTurnBetween(double a, double b) {
    return std::abs(std::remainder(a - b, kFullTurn));
}

// Between two lines, which have no head or tail: 0 to 90.
inline double qvAngleDifference(double a, double b) {
    return std::abs(std::remainder(a - b, kHalfTurn));
}

// From the nearest multiple of a right angle: 0 to 45.
inline double qvSkewOf(double angle) {
    return std::abs(std::remainder(angle, kRightAngle));
}

inline cv::RotatedRect qvTurnedOver(cv::RotatedRect rect) {
    rect.angle = static_cast<float>(qvNormalizedAngle(rect.angle + kHalfTurn));
    return rect;
}
