#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <optional>

#include "imaging/qr/qr_geometry.h"
#include "imaging/qr/qr_layout.h"
#include "imaging/qr/qr_locator.h"

namespace {

constexpr int kWhite = 255;
constexpr int kEdgeWindow = 5;    // pixels
constexpr int kEdgeContrast = 5;  // grey levels below the window's mean

constexpr double kMinSide = kLwqrFinderModules;  // pixels: one for each module
constexpr double kMaxSideRatio = 2.0;
constexpr double kSideSlack = 1.05;         // on a third of the image, the most that a finder of a whole symbol takes
constexpr double kOutlineTolerance = 0.25;  // of the shorter side
constexpr double kMinCornerAngle = 63 * kLwqrDegree;
constexpr double kMaxCornerAngle = 117 * kLwqrDegree;

constexpr double kLightestWeight = 15.0 / 64;  // two thirds of a finder are dark, so its mean is too low a threshold
constexpr int kMaxWrongCells = 4;

using Contour = std::vector<cv::Point>;

// Marks the dark side of every edge. The white rim gives an edge to a symbol that touches the image's border.
cv::Mat darkEdges(const cv::Mat& gray) {
    cv::Mat canvas(gray.rows + 2, gray.cols + 2, CV_8UC1, cv::Scalar(kWhite));
    cv::Mat interior = canvas(cv::Rect(1, 1, gray.cols, gray.rows));
    cv::GaussianBlur(gray, interior, {3, 3}, 0);
    cv::adaptiveThreshold(canvas, canvas, kWhite, cv::ADAPTIVE_THRESH_MEAN_C, cv::THRESH_BINARY_INV, kEdgeWindow,
                          kEdgeContrast);
    return interior;
}

// Holes run the other way round, which is much cheaper to test than a hierarchy is to build on a page of print.
std::vector<Contour> outerContours(const cv::Mat& binary) {
    std::vector<Contour> contours;
    cv::findContours(binary, contours, cv::RETR_LIST, cv::CHAIN_APPROX_NONE);
    std::erase_if(contours, [](const Contour& contour) {
        return static_cast<double>(contour.size()) < 2 * kMinSide || cv::contourArea(contour, true) > 0;
    });
    return contours;
}

bool hasSquarishCorners(const LwqrQuad& quad) {
    for (size_t i = 0; i < quad.size(); ++i) {
        const double angle = lwqrAngleAt(quad[i], quad[(i + 3) % 4], quad[(i + 1) % 4]);
        if (angle < kMinCornerAngle || angle > kMaxCornerAngle)
            return false;
    }
    return true;
}

std::optional<LwqrQuad> squarishOutline(const Contour& contour) {
    const cv::RotatedRect bounds = cv::minAreaRect(contour);
    const auto [shorter, longer] = std::minmax(bounds.size.width, bounds.size.height);
    if (shorter < kMinSide || longer > kMaxSideRatio * shorter)
        return std::nullopt;

    Contour polygon;
    cv::approxPolyDP(contour, polygon, kOutlineTolerance * shorter, true);
    if (polygon.size() < 4)
        return std::nullopt;
    if (polygon.size() == 4 && cv::isContourConvex(polygon)) {
        const LwqrQuad quad = {polygon[0], polygon[1], polygon[2], polygon[3]};
        return hasSquarishCorners(quad) ? std::optional(quad) : std::nullopt;
    }
    std::array<cv::Point2f, 4> vertices;
    bounds.points(vertices.data());
    return LwqrQuad{vertices[0], vertices[1], vertices[2], vertices[3]};
}

int cellsUnlikeFinder(const cv::Mat1b& cells) {
    constexpr int kMiddle = kLwqrFinderModules / 2;
    constexpr int kLightRing = 2;
    double lightest = 0;
    cv::minMaxLoc(cells, nullptr, &lightest);
    const double threshold = (1 - kLightestWeight) * cv::mean(cells)[0] + kLightestWeight * lightest;
    int wrong = 0;
    for (int y = 0; y < cells.rows; ++y) {
        for (int x = 0; x < cells.cols; ++x) {
            const int ring = std::max(std::abs(x - kMiddle), std::abs(y - kMiddle));
            if ((cells(y, x) <= threshold) != (ring != kLightRing))
                ++wrong;
        }
    }
    return wrong;
}

bool lwqrCheckFinder(const LwqrQuad& corners, const cv::Mat& gray) {
    double side = 0;
    for (size_t i = 0; i < corners.size(); ++i)
        side += lwqrDistance(corners[(i + 3) % 4], corners[i]) / 4;
    if (side < kMinSide || side > std::min(gray.rows, gray.cols) / 3.0 * kSideSlack)
        return false;
    cv::Mat1b cells;
    cv::resize(lwqrWarpQuad(gray, corners, cvRound(side)), cells, {kLwqrFinderModules, kLwqrFinderModules}, 0, 0,
               cv::INTER_AREA);
    return cellsUnlikeFinder(cells) <= kMaxWrongCells;
}

cv::Point centerOf(const LwqrQuad& quad) {
    return cv::Point2d(quad[0] + quad[1] + quad[2] + quad[3]) / 4;
}

}  // namespace

void lwqrFindCodes(std::vector<LwqrFinder>& finders, const cv::Mat& img) {
    const cv::Mat gray = lwqrToGray(img);
    finders.clear();
    for (const Contour& contour : outerContours(darkEdges(gray))) {
        const std::optional<LwqrQuad> corners = squarishOutline(contour);
        if (corners && lwqrCheckFinder(*corners, gray))
            finders.push_back({*corners, centerOf(*corners)});
    }
}
