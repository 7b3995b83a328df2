#include "sheets/canvas.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>

namespace sheets {
namespace {

constexpr int kFull = 255;
constexpr int kSubpixelBits = 4;
constexpr std::array kFontFiles = {"NotoSansCJK-Regular.ttc", "NotoSansCJK-Bold.ttc", "NotoSerifCJK-Regular.ttc"};

// How much of one pixel lies between two coordinates.
double overlap(int pixel, double from, double to) {
    return std::min(pixel + 1.0, to) - std::max(pixel + 0.0, from);
}

uchar darken(uchar paper, int ink, int coverage) {
    return static_cast<uchar>(paper * (kFull * kFull - coverage * (kFull - ink)) / (kFull * kFull));
}

}  // namespace

Canvas::Canvas(cv::Size size, int zoom, Ink print)
    : zoom_(zoom), print_(print), picture_(size * zoom, cv::Vec3b::all(kFull)) {
    for (const char* file : kFontFiles)
        typefaces_.emplace_back(std::filesystem::path(KARVO_CJK_FONT_DIR) / file);
}

void Canvas::fill(cv::Rect2d rect, Ink ink) {
    const cv::Point2d from = rect.tl() * zoom_;
    const cv::Point2d to = rect.br() * zoom_;
    const cv::Rect pixels(cv::Point(cvFloor(from.x), cvFloor(from.y)), cv::Point(cvCeil(to.x), cvCeil(to.y)));
    cv::Mat1b coverage(pixels.size());
    for (int y = 0; y < pixels.height; ++y) {
        const double rowShare = overlap(pixels.y + y, from.y, to.y);
        for (int x = 0; x < pixels.width; ++x)
            coverage(y, x) = cv::saturate_cast<uchar>(kFull * rowShare * overlap(pixels.x + x, from.x, to.x));
    }
    stamp(coverage, pixels.tl(), ink);
}

void Canvas::frame(cv::Rect2d rect, double weight) {
    fill({rect.x, rect.y, rect.width, weight});
    fill({rect.x, rect.br().y - weight, rect.width, weight});
    fill({rect.x, rect.y, weight, rect.height});
    fill({rect.br().x - weight, rect.y, weight, rect.height});
}

void Canvas::ring(cv::Point2d center, cv::Size2d radii, double weight) {
    const cv::Point2d middle = center * zoom_;
    const double outer = radii.width * zoom_;
    const double down = radii.height * zoom_;
    const double squeeze = radii.width / radii.height;  // measured across, an oval is a circle squeezed down
    const double halfWeight = weight * zoom_ / 2;
    const cv::Rect pixels(cv::Point(cvFloor(middle.x - outer), cvFloor(middle.y - down)),
                          cv::Point(cvCeil(middle.x + outer), cvCeil(middle.y + down)));
    cv::Mat1b coverage(pixels.size());
    for (int y = 0; y < pixels.height; ++y) {
        for (int x = 0; x < pixels.width; ++x) {
            // A pixel is covered by the share of its width that lies within the outline, measured across it.
            const cv::Point2d offset = cv::Point2d(pixels.x + x + 0.5, pixels.y + y + 0.5) - middle;
            const double across = std::abs(std::hypot(offset.x, offset.y * squeeze) - (outer - halfWeight));
            coverage(y, x) = cv::saturate_cast<uchar>(kFull * std::clamp(halfWeight + 0.5 - across, 0.0, 1.0));
        }
    }
    stamp(coverage, pixels.tl(), print_);
}

double Canvas::text(std::wstring_view text, cv::Point2d at, const Type& type) {
    const cv::Mat1b line = typefaces_[static_cast<size_t>(type.face)].render(text, type.size * zoom_);
    const cv::Point2d anchor(type.align == Align::Center ? line.cols / 2.0 : 0, line.rows / 2.0);
    stamp(line, at * zoom_ - anchor, type.ink.value_or(print_));
    return static_cast<double>(line.cols) / zoom_;
}

void Canvas::modules(const cv::Mat1b& modules, cv::Rect rect) {
    cv::Mat1b coverage;
    cv::resize(modules != 0, coverage, rect.size() * zoom_, 0, 0, cv::INTER_NEAREST_EXACT);
    stamp(coverage, rect.tl() * zoom_, print_);
}

void Canvas::draw(const Stroke& stroke, const Nib& nib, Dice& dice) {
    std::vector<cv::Point> points;
    for (const cv::Point2d point : stroke)
        points.emplace_back(point * zoom_);
    const int thickness = std::max(1, cvRound(nib.width * zoom_) - 1);  // smoothing adds a pixel
    const cv::Point margin(thickness + 2, thickness + 2);
    const cv::Rect bounds = cv::boundingRect(points);
    const cv::Rect area(bounds.tl() - margin, bounds.br() + margin);
    for (size_t i = 0; i < points.size(); ++i)
        points[i] = (stroke[i] * zoom_ - cv::Point2d(area.tl())) * (1 << kSubpixelBits);

    cv::Mat1b coverage(area.size(), uchar{0});
    cv::polylines(coverage, points, false, kFull, thickness, cv::LINE_AA, kSubpixelBits);
    for (uchar& speck : coverage)
        speck = cv::saturate_cast<uchar>(speck * (1 - dice.real(0, nib.grain)));
    stamp(coverage, area.tl(), nib.ink);
}

void Canvas::stamp(const cv::Mat1b& coverage, cv::Point origin, Ink ink) {
    const cv::Rect area = cv::Rect(origin, coverage.size()) & cv::Rect({}, picture_.size());
    for (int y = area.y; y < area.br().y; ++y) {
        const uchar* shares = coverage[y - origin.y] + (area.x - origin.x);
        cv::Vec3b* pixels = picture_[y] + area.x;
        for (int x = 0; x < area.width; ++x) {
            if (shares[x] == 0)
                continue;
            uchar* bgr = pixels[x].val;
            bgr[0] = darken(bgr[0], ink.blue, shares[x]);
            bgr[1] = darken(bgr[1], ink.green, shares[x]);
            bgr[2] = darken(bgr[2], ink.red, shares[x]);
        }
    }
}

}  // namespace sheets
