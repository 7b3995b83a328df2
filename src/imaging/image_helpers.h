// Small, reentrant image operations that the readers and the image views share.
// Throughout the engine a double becomes a pixel through cvRound: halves go to the even neighbour.
#pragma once

#include <opencv2/core.hpp>

#include <array>

// The share of a page's pixels that counts as its darkest ink when the contrast is stretched.
constexpr double kDarkPixelRatio = 0.02;

// What lies outside a scan, for one, three or four channels.
inline const cv::Scalar kPaperWhite(255, 255, 255, 0);

// Lays a BGRA picture over a BGR one, its alpha multiplied by `scale`. `dst` may be `imgBack`.
void lwcvAlphaBlend(cv::Mat& dst, const cv::Mat& imgBack, double scale, const cv::Mat& imgFore);

// False, with `dst` untouched, unless `src` has 8 bits and one, three or four channels.
bool lwcvToGray(const cv::Mat& src, cv::Mat& dst);

// How many pixels of an 8-bit grey image have each level.
using LwcvHistogram = std::array<int, 256>;
LwcvHistogram lwcvHistogram(const cv::Mat& gray);

// The level of the pixel at place n / 2 of the n counted, from 0, were they sorted from dark to light; 0 when there
// are none.
int lwcvMedianLevel(const LwcvHistogram& counts);

// The level of the pixel at place `rank` of those counted, from 0, were they sorted from dark to light; white where
// fewer are counted. Below it lie at most `rank` of them: where a 1-bit scanner that makes that many black would cut.
int lwcvLevelAtRank(const LwcvHistogram& counts, std::int64_t rank);

// Whether every pixel of an image of three 8-bit channels has them all alike, as a grey or 1-bit scan made colour has.
bool lwcvIsGreyAllOver(const cv::Mat& bgr);

// Black where `gray` lies below `level`, white elsewhere, as a 1-bit scanner cut there would keep it.
cv::Mat lwcvOneBitBelow(const cv::Mat& gray, int level);

// Makes the darkest ink black and the paper white. `dst` may be `src`.
void lwcvStretchContrast(const cv::Mat& src, cv::Mat& dst, double darkRatio);

// How far each pixel of a page's thin print, its lines and letters but not pencil marks, lies below what surrounds it:
// the counts of its depths under a closing that fills the print in, in grey levels, with none below 20. The page is
// at about 100 dpi.
LwcvHistogram lwcvThinPrintDepths(const cv::Mat& gray);

// A page whose print is faint, as a form's printed in a pale colour, with every level's distance from the paper
// multiplied until the print is about as far from it as black print is; any other page as it is, sharing its pixels.
// Stretching by the darkest ink does not do it, since the pencil on such a form is far darker than its print.
cv::Mat lwcvDeepenFaintPrint(const cv::Mat& gray);

// Cuts `rect` out of `img`, upright and resampled to `size`. `transform` receives the 2 x 3 map from
// `img` to `dst`.
void lwcvCropRotatedRect(const cv::Mat& img, const cv::RotatedRect& rect, cv::Mat& dst, cv::Size size,
                         const cv::Scalar& borderColor, cv::Mat* transform = nullptr);

// The 2 x 3 map that puts `rect` upright at the origin with the given size.
cv::Mat lwcvUprightTransform(const cv::RotatedRect& rect, cv::Size2f size);

cv::Point2f lwcvTransformPoint(const cv::Mat& transform, cv::Point2f point);

// An image of `size` turned counterclockwise by whole `quarters`, as cv::rotate turns it: the size it then has, and the
// map that takes its pixels' places to where they then lie.
cv::Size lwcvTurnedSize(cv::Size size, int quarters);
cv::Matx23d lwcvQuarterTurn(cv::Size size, int quarters);

// A part of a larger image widened by the pixels around it, at most `before` and `after` of them on each side: what
// cv::copyMakeBorder takes from around a part before it mirrors the rest. The sizes that come back are still to be
// mirrored. An image that is no part of another comes back as it is.
struct LwcvWidenedPart {
    cv::Mat view;
    cv::Size before;
    cv::Size after;
};
LwcvWidenedPart lwcvWidenedPart(const cv::Mat& part, cv::Size before, cv::Size after);

// An image's lengths as a line down its columns, or across along its rows, sees them.
struct LwcvLineAxes {
    int along;
    int across;
};
inline LwcvLineAxes lwcvLineAxes(const cv::Mat& image, bool down) {
    return down ? LwcvLineAxes{image.rows, image.cols} : LwcvLineAxes{image.cols, image.rows};
}

// False, with `rect` untouched, when every pixel is zero.
bool lwcvNonZeroBoundingRect(const cv::Mat& gray, cv::Rect& rect);
