// Arithmetic on rectangles and lists of them.
#pragma once

#include <opencv2/core/types.hpp>

#include <vector>

// True when the two share at least a pixel. `out` may be `a` or `b` and is written even when they do not.
bool qvIntersectRect(const cv::Rect& a, const cv::Rect& b, cv::Rect& out);

// The part of `rect` that lies on an image of that size; all zero when there is none.
cv::Rect qvClipRect(const cv::Rect& rect, cv::Size image);

// True when `rect` is not empty and lies wholly on an image of that size.
bool qvRectInside(const cv::Rect& rect, cv::Size image);

// False for an empty rectangle, and for one so far from any page that sums of its coordinates could overflow.
bool qvIsPlausibleRect(const cv::Rect& rect);

// `rect` grown by `margin` on every side; a negative margin shrinks it.
cv::Rect qvGrowRect(const cv::Rect& rect, int margin);

// The rectangle around a non-empty list, with a margin of one pixel. `extend` leaves room for one more item
// before the first, where a question's number is printed.
void qvBlocksBoundingRect(cv::Rect& rect, const std::vector<cv::Rect>& pos, bool extend);
void qvBlockGridBoundingRect(cv::Rect& rect, const std::vector<std::vector<cv::Rect>>& pos);

// Appends `rect` unless the list holds nearly the same box; then the larger of the two is kept.
void qvAddDistinctRect(std::vector<cv::Rect>& list, const cv::Rect& rect);

// Finds the first entry that shares a pixel with `rect`; `index` is untouched when there is none.
bool qvFindOverlappingRect(const cv::Rect& rect, const std::vector<cv::Rect>& list, int* index = nullptr);

// True when x, y, width and height of `a` and `b` differ by no more than those of `errorRange`.
bool qvIsSimilarRect(const cv::Rect& a, const cv::Rect& b, const cv::Rect& errorRange);
bool qvFindSimilarRect(const std::vector<cv::Rect>& list, const cv::Rect& rect, const cv::Rect& errorRange);

// Removes every rectangle that encloses another one of the list, give or take a few pixels.
void qvRemoveNestedRects(std::vector<cv::Rect>& rects);
