// Plane geometry and image sampling shared by the steps of the QR locator.
// Angles are radians; as y points down, a positive angle turns clockwise.
#pragma once

#include <opencv2/core/mat.hpp>

#include <numbers>
#include <optional>

#include "imaging/qr/qr_code.h"

constexpr double kLwqrDegree = std::numbers::pi / 180;

double lwqrDistance(cv::Point a, cv::Point b);
double lwqrDirection(cv::Point from, cv::Point to);

// How far to turn clockwise from one direction to another, in [0, 2 pi).
double lwqrClockwiseTurn(double from, double to);

// The shorter turn between two directions, in [0, pi].
double lwqrTurnBetween(double a, double b);

double lwqrAngleAt(cv::Point vertex, cv::Point p1, cv::Point p2);

// Where the line p1-p2 meets the line q1-q2, to the nearest pixel; nothing when they are parallel.
std::optional<cv::Point> lwqrIntersectLines(cv::Point p1, cv::Point p2, cv::Point q1, cv::Point q2);

// The grey form of an 8-bit grey or BGR image; a grey image is shared, not copied.
cv::Mat lwqrToGray(const cv::Mat& img);

// The quadrilateral as a square of `size` pixels, its first corner at the top left.
cv::Mat lwqrWarpQuad(const cv::Mat& gray, const LwqrQuad& corners, int size);
