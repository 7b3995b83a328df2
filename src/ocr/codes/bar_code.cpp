#include "ocr/codes/bar_code.h"

#include <opencv2/imgproc.hpp>
#include <zbar.h>

#include <algorithm>
#include <memory>

#include "foundation/check.h"
#include "foundation/log.h"
#include "foundation/text.h"

namespace {

using namespace zbar;

struct Enlargement {
    double scale;
    int leastLevel;
};

constexpr auto kEnlargements = std::to_array<Enlargement>({
    {2.0, QV_CODE_EFFORT_NORMAL},
    {2.25, QV_CODE_EFFORT_THOROUGH},
    {2.5, QV_CODE_EFFORT_THOROUGH},
    {2.75, QV_CODE_EFFORT_THOROUGH},
    {3.0, QV_CODE_EFFORT_THOROUGH},
});

using ZbarImage = std::unique_ptr<zbar_image_t, decltype(&zbar_image_destroy)>;
using ZbarScanner = std::unique_ptr<zbar_image_scanner_t, decltype(&zbar_image_scanner_destroy)>;

// The pixels are borrowed, and must lie without gaps.
ZbarImage imageOver(const cv::Mat& gray) {
    ZbarImage image(zbar_image_create(), zbar_image_destroy);
    zbar_image_set_format(image.get(), zbar_fourcc('Y', '8', '0', '0'));
    zbar_image_set_size(image.get(), gray.cols, gray.rows);
    zbar_image_set_data(image.get(), gray.data, gray.total(), nullptr);
    return image;
}

ZbarScanner scannerForEverySymbology() {
    ZbarScanner scanner(zbar_image_scanner_create(), zbar_image_scanner_destroy);
    zbar_image_scanner_set_config(scanner.get(), ZBAR_NONE, ZBAR_CFG_ENABLE, 1);
    return scanner;
}

QvCodeResult resultOf(const zbar_symbol_t* symbol) {
    std::vector<cv::Point> points;
    for (unsigned i = 0; i < zbar_symbol_get_loc_size(symbol); ++i)
        points.emplace_back(zbar_symbol_get_loc_x(symbol, i), zbar_symbol_get_loc_y(symbol, i));

    QvCodeResult code;
    code.text = lwUtf8ToWstring(std::string(zbar_symbol_get_data(symbol), zbar_symbol_get_data_length(symbol)));
    code.format = lwUtf8ToWstring(zbar_get_symbol_name(zbar_symbol_get_type(symbol)));
    std::copy_n(points.begin(), std::min(points.size(), code.corners.size()), code.corners.begin());
    code.boundingRect = cv::boundingRect(points);
    return code;
}

}  // namespace

bool qvBarCodeDecode(const cv::Mat& gray, std::vector<QvCodeResult>& results) {
    QV_ASSERT(! gray.empty() && gray.type() == CV_8UC1);
    const cv::Mat pixels = gray.isContinuous() ? gray : gray.clone();
    const ZbarScanner scanner = scannerForEverySymbology();
    const ZbarImage image = imageOver(pixels);
    zbar_scan_image(scanner.get(), image.get());

    results.clear();
    for (const auto* symbol = zbar_image_first_symbol(image.get()); symbol != nullptr;
         symbol = zbar_symbol_next(symbol)) {
        const QvCodeResult& code = results.emplace_back(resultOf(symbol));
        qvLog(L"发现条形码，格式: " + code.format + L" 内容: " + code.text);
    }
    return ! results.empty();
}

bool qvBarCodeDecodeScaled(const cv::Mat& gray, std::vector<QvCodeResult>& results, double scale) {
    QV_ASSERT(! gray.empty() && gray.type() == CV_8UC1);
    qvBarCodeDecode(qvEnlargeForCodes(gray, scale), results);
    qvShrinkCodes(results, scale);
    return ! results.empty();
}

bool qvBarCodeDiscern(const cv::Mat& gray, std::vector<QvCodeResult>& results, int level) {
    return qvBarCodeDecode(gray, results) || std::ranges::any_of(kEnlargements, [&](Enlargement step) {
               return level >= step.leastLevel && qvBarCodeDecodeScaled(gray, results, step.scale);
           });
}

bool qvBarCodeDiscernInRect(const cv::Mat& gray, std::vector<QvCodeResult>& results, cv::Rect rect, int level) {
    const cv::Rect clip = rect & cv::Rect({}, gray.size());
    if (clip.empty() || ! qvBarCodeDiscern(gray(clip), results, level))
        return false;
    qvPlaceCodes(results, clip.tl(), rect);
    return true;
}

bool qvStudentIdBarCodeDiscern(const cv::Mat& gray, QvStudentIdInfo& id, cv::Rect rect) {
    std::vector<QvCodeResult> codes;
    const bool found = qvBarCodeDiscernInRect(gray, codes, rect, QV_CODE_EFFORT_THOROUGH);
    id.type = QV_STUDENT_ID_BAR_CODE;
    id.code = found ? codes.front() : QvCodeResult();
    id.code.area = rect;
    return found;
}
