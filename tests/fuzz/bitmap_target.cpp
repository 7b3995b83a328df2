// The packed bitmap that a scanner's driver hands over.
#include <opencv2/imgcodecs.hpp>

#include "foundation/check.h"
#include "fuzz/fuzz_target.h"
#include "workflow/scanner/dib.h"

namespace {

void run(const std::string& input) {
    cv::Mat image;
    // Every pixel takes a byte at least, so no header may claim more memory than its bitmap bears out.
    if (qvDibToMat(image, bytesOf(input)))
        QV_ASSERT(image.type() == CV_8UC3 && ! image.empty() && image.total() <= input.size());
}

std::vector<std::string> seeds() {
    constexpr int kFileHeaderBytes = 14;
    std::vector<std::string> all;
    for (const int type : {CV_8UC1, CV_8UC3}) {
        std::vector<uchar> file;
        cv::imencode(".bmp", cv::Mat::eye(3, 5, type), file);
        all.emplace_back(file.begin() + kFileHeaderBytes, file.end());
    }
    return all;
}

}  // namespace

const FuzzTarget kBitmapTarget{"bitmap", run, seeds};
