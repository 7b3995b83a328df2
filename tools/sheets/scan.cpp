#include "sheets/scan.h"

#include <opencv2/imgproc.hpp>

#include <cmath>
#include <numbers>

#include "sheets/dice.h"

namespace sheets {
namespace {

constexpr double kPageDpi = 100;
constexpr double kWhite = 255;
constexpr double kQuarterTurn = 90;
constexpr double kSecondSideSkew = -1;  // the camera under the paper sees the same skew mirrored

// Of the error left at a pixel, by where it goes: Floyd and Steinberg's shares.
struct Diffusion {
    int down;
    int across;
    float share;
};
constexpr Diffusion kDiffusions[] = {{0, 1, 7 / 16.F}, {1, -1, 3 / 16.F}, {1, 0, 5 / 16.F}, {1, 1, 1 / 16.F}};

const cv::Size2d kA4(826.8, 1169.3);

// How one side of the paper comes to lie in its image, in pixels of 100 to the inch.
struct Placement {
    cv::Size2d imageSize;
    cv::Point2d center;
    double angle;
    double scale;

    cv::Point2d place(cv::Point2d fromMiddle) const {
        const double radians = angle * std::numbers::pi / 180;
        const cv::Point2d across(std::cos(radians), std::sin(radians));
        return center + scale * (fromMiddle.x * across + fromMiddle.y * cv::Point2d(-across.y, across.x));
    }
};

Placement placementOf(int pagesPerSide, const Scanner& scanner, bool secondSide) {
    cv::Size2d size(kA4.width * pagesPerSide, kA4.height);
    if (scanner.quarterTurns % 2 != 0)
        std::swap(size.width, size.height);
    const double skew = scanner.skew * (secondSide ? kSecondSideSkew : 1);
    return {size, cv::Point2d(size) / 2 + scanner.shift, scanner.quarterTurns * kQuarterTurn + skew, scanner.scale};
}

// The pages of one side, each in the middle of an A4 of its own.
cv::Mat3b paperSide(const cv::Mat3b& pages, int zoom, int firstPage, int pagesPerSide) {
    const cv::Size page(kPageWidth * zoom, kPageHeight * zoom);
    const cv::Size leaf = cv::Size(kA4) * zoom;
    const cv::Point margin(cv::Point(leaf - page) / 2);
    cv::Mat3b side(leaf.height, leaf.width * pagesPerSide, cv::Vec3b::all(kWhite));
    for (int i = 0; i < pagesPerSide; ++i)
        pages(cv::Rect({(firstPage + i) * page.width, 0}, page))
            .copyTo(side(cv::Rect(margin + cv::Point(i * leaf.width, 0), page)));
    return side;
}

cv::Mat photograph(const cv::Mat3b& side, int zoom, const Placement& placement, int dpi) {
    const cv::Point2d middle(side.cols / 2.0, side.rows / 2.0);
    cv::Mat1d transform = cv::getRotationMatrix2D(middle - cv::Point2d(0.5, 0.5), -placement.angle, placement.scale);
    transform(0, 2) += placement.center.x * zoom - middle.x;
    transform(1, 2) += placement.center.y * zoom - middle.y;

    const cv::Size size(placement.imageSize * (dpi / kPageDpi));
    cv::Mat image;
    cv::warpAffine(side, image, transform, cv::Size(cv::Size2d(size) * (zoom * kPageDpi / dpi)), cv::INTER_LINEAR,
                   cv::BORDER_CONSTANT, cv::Scalar::all(kWhite));
    cv::resize(image, image, size, 0, 0, cv::INTER_AREA);
    return image;
}

void degrade(cv::Mat& image, const Scanner& scanner) {
    if (scanner.blur > 0)
        cv::GaussianBlur(image, image, {}, scanner.blur * scanner.dpi / kPageDpi);
    image.convertTo(image, -1, scanner.paperGray / kWhite);
    if (scanner.noise > 0) {
        cv::Mat noise(image.size(), CV_16SC3);
        Dice(scanner.seed, Purpose::Noise).fillNormal(noise, scanner.noise);
        cv::add(image, noise, image, cv::noArray(), image.type());
    }
}

QvPageLocation locationOf(const Placement& placement, double fromMiddle, double top, int dpi) {
    const double pixels = dpi / kPageDpi;
    QvPageLocation page;
    page.position = {placement.place({fromMiddle, 0}) * pixels + cv::Point2d(0, top),
                     cv::Size2d(kPageWidth, kPageHeight) * (placement.scale * pixels),
                     static_cast<float>(std::fmod(placement.angle + 360, 360))};
    page.score = 1;
    page.kind = kQvLocatedPageKind;
    return page;
}

QV_PAGE_LAYOUT layoutOf(const Design& design, const Scanner& scanner) {
    if (design.pages() == 1)
        return QV_PAGE_LAYOUT_SINGLE;
    return design.sides() == 2 || scanner.quarterTurns % 2 != 0 ? QV_PAGE_LAYOUT_TOP_BOTTOM : QV_PAGE_LAYOUT_LEFT_RIGHT;
}

}  // namespace

cv::Mat printedAgain(const cv::Mat& scan, cv::Point2d scale, cv::Point2d tilt) {
    const cv::Point2d middle(scan.cols / 2.0, scan.rows / 2.0);
    const cv::Matx33d toMiddle(1, 0, -middle.x, 0, 1, -middle.y, 0, 0, 1);
    const cv::Matx33d back(1, 0, middle.x, 0, 1, middle.y, 0, 0, 1);
    const cv::Matx33d scaled(scale.x, 0, 0, 0, scale.y, 0, 0, 0, 1);
    const cv::Matx33d tilted(1, 0, 0, 0, 1, 0, tilt.x / scan.cols, tilt.y / scan.rows, 1);
    cv::Mat warped;
    cv::warpPerspective(scan, warped, cv::Mat(back * tilted * scaled * toMiddle), scan.size(), cv::INTER_LINEAR,
                        cv::BORDER_CONSTANT, cv::Scalar::all(kWhite));
    return warped;
}

cv::Mat scan(const cv::Mat3b& pages, int zoom, const Design& design, const Scanner& scanner, QvPaperInfo& truth) {
    const int pagesPerSide = design.pages() / design.sides();
    std::vector<cv::Mat> images(design.sides());
    for (int side = 0; side < design.sides(); ++side) {
        const int order = scanner.backFirst ? design.sides() - 1 - side : side;
        const Placement placement = placementOf(pagesPerSide, scanner, order > 0);
        images[order] =
            photograph(paperSide(pages, zoom, side * pagesPerSide, pagesPerSide), zoom, placement, scanner.dpi);
        for (int i = 0; i < pagesPerSide; ++i) {
            const double fromMiddle = (i - (pagesPerSide - 1) / 2.0) * kA4.width;
            truth.pages.push_back(locationOf(placement, fromMiddle, order * images[order].rows, scanner.dpi));
        }
    }
    truth.layout = layoutOf(design, scanner);
    truth.dpi = scanner.dpi;

    cv::Mat image;
    cv::vconcat(images, image);
    if (scanner.printScale != cv::Point2d(1, 1) || scanner.printTilt != cv::Point2d())
        image = printedAgain(image, scanner.printScale, scanner.printTilt);
    degrade(image, scanner);
    return image;
}

cv::Mat dithered(const cv::Mat& grey) {
    cv::Mat levels;
    grey.convertTo(levels, CV_32F);
    cv::Mat dots(grey.size(), CV_8UC1);
    for (int y = 0; y < levels.rows; ++y) {
        for (int x = 0; x < levels.cols; ++x) {
            const float level = levels.at<float>(y, x);
            const float dot = level < kWhite / 2 ? 0.F : static_cast<float>(kWhite);
            dots.at<uchar>(y, x) = static_cast<uchar>(dot);
            for (const Diffusion& to : kDiffusions) {
                const cv::Point next(x + to.across, y + to.down);
                if (next.y < levels.rows && next.x >= 0 && next.x < levels.cols)
                    levels.at<float>(next) += (level - dot) * to.share;
            }
        }
    }
    return dots;
}

}  // namespace sheets
