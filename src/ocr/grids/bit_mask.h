// A mask of one bit to the pixel, for long chains of morphology on a whole page. The results are those of masks.h.
#pragma once

#include <opencv2/core/types.hpp>

#include <cstdint>
#include <valarray>
#include <vector>

#include "ocr/grids/axis.h"
#include "ocr/grids/masks.h"

class QvBitMask {
public:
    // From pixels of 0 and 255.
    explicit QvBitMask(const cv::Mat1b& mask);
    // With no pixel set.
    explicit QvBitMask(cv::Size size);

    // Row `y` becomes that of `size().width` pixels of 0 and 255.
    void setRow(int y, const uchar* pixels);

    // Set pixels are not 0.
    cv::Mat1b pixels() const;

    // The element is a line along `axis`, of an odd length of at most kMaxLength.
    static constexpr int kMaxLength = 17;
    void dilate(QvAxis axis, int length);
    void open(QvAxis axis, int length, QvOutside outside);
    void close(QvAxis axis, int length);

    // The bounds of every shape of set pixels, those that touch at a corner being one, in the order in which
    // qvOuterContours lists the shapes' outlines.
    std::vector<cv::Rect> shapeBounds() const;

    // With a mask of the same size.
    void operator&=(const QvBitMask& other) { words_ &= other.words_; }
    void operator|=(const QvBitMask& other) { words_ |= other.words_; }
    void operator^=(const QvBitMask& other) { words_ ^= other.words_; }

private:
    void erode(QvAxis axis, int length, QvOutside outside);
    // Dilates by the element, or erodes by it.
    void spread(QvAxis axis, int length, bool erodes);
    void fillOutside(std::uint64_t bits);
    std::size_t startOf(int y) const;

    // A spare word ends each row and spare rows lie above and below, so that no loop need mind the edges.
    cv::Size size_;
    std::size_t stride_;
    std::valarray<std::uint64_t> words_;
};
