#include "imaging/features/directions.h"

#include <opencv2/core.hpp>

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "platform/vector_clones.h"

namespace {

// The odd polynomial that cv::fastAtan2 fits to the arc tangent of the smaller side over the larger, in degrees.
constexpr float kDegreesPerRadian = static_cast<float>(180 / CV_PI);
constexpr float kTerm1 = 0.9997878412794807F * kDegreesPerRadian;
constexpr float kTerm3 = -0.3258083974640975F * kDegreesPerRadian;
constexpr float kTerm5 = 0.1555786518463281F * kDegreesPerRadian;
constexpr float kTerm7 = -0.04432655554792128F * kDegreesPerRadian;
constexpr auto kGuard = static_cast<float>(DBL_EPSILON);  // keeps 0 / 0 away

}  // namespace

// Each element alone, with no fused multiply-add in either clone, so both give what the one at a time does.
LW_VECTOR_CLONES void lwcvDirectionsDegrees(const float* __restrict ys, const float* __restrict xs, int count,
                                            float* __restrict degrees) {
    for (int i = 0; i < count; ++i) {
        const float across = std::abs(xs[i]);
        const float down = std::abs(ys[i]);
        const float ratio = std::min(across, down) / (std::max(across, down) + kGuard);
        const float squared = ratio * ratio;
        const float turn = (((kTerm7 * squared + kTerm5) * squared + kTerm3) * squared + kTerm1) * ratio;
        const float firstQuarter = across >= down ? turn : 90.F - turn;
        const float upperHalf = xs[i] < 0 ? 180.F - firstQuarter : firstQuarter;
        degrees[i] = ys[i] < 0 ? 360.F - upperHalf : upperHalf;
    }
}
