#include "imaging/classifiers/classifier.h"

#include <opencv2/imgproc.hpp>

#include <array>

#include "foundation/check.h"

namespace {

struct Conversion {
    int from;
    int to;
    cv::ColorConversionCodes code;
};

constexpr auto kConversions = std::to_array<Conversion>({
    {3, 1, cv::COLOR_BGR2GRAY},
    {4, 1, cv::COLOR_BGRA2GRAY},
    {1, 3, cv::COLOR_GRAY2BGR},
    {4, 3, cv::COLOR_BGRA2BGR},
});

}  // namespace

size_t lwcvClassResultsFromMats(std::vector<LwcvClassResult>& out, const std::vector<cv::Mat>& mats) {
    QV_ASSERT(! mats.empty());
    out.assign(mats.size(), {});
    for (size_t i = 0; i < mats.size(); ++i) {
        if (mats[i].empty())
            continue;
        QV_ASSERT(mats[i].rows == 1);
        cv::Point best;
        cv::minMaxLoc(mats[i], nullptr, &out[i].score, nullptr, &best);
        out[i].classIndex = best.x;
    }
    return out.size();
}

bool lwcvConvertChannels(const cv::Mat& src, cv::Mat& dst, int channels) {
    if (src.channels() == channels) {
        src.copyTo(dst);
        return true;
    }
    for (const Conversion& conversion : kConversions) {
        if (conversion.from == src.channels() && conversion.to == channels) {
            cv::cvtColor(src, dst, conversion.code);
            return true;
        }
    }
    return false;
}
