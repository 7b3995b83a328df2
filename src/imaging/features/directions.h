// The directions of many vectors at once, as cv::fastAtan2 gives them one at a time.
#pragma once

// `degrees[i]` is cv::fastAtan2(ys[i], xs[i]) to the bit, in [0, 360); the arrays do not overlap.
void lwcvDirectionsDegrees(const float* ys, const float* xs, int count, float* degrees);
