#include "sheets/symbols.h"

#include <opencv2/imgproc.hpp>
#include <qrencode.h>
#include <zint.h>

#include <memory>
#include <stdexcept>
#include <string>

namespace sheets {

cv::Mat1b qrModules(std::string_view text, int version, int level) {
    const std::string terminated(text);
    const std::unique_ptr<QRcode, decltype(&QRcode_free)> code(
        QRcode_encodeString(terminated.c_str(), version, static_cast<QRecLevel>(level), QR_MODE_8, 1), QRcode_free);
    if (! code)
        throw std::invalid_argument("no QR code holds " + terminated);
    return cv::Mat1b(code->width, code->width, code->data) & 1;
}

cv::Mat1b zintModules(std::string_view text, int symbology, cv::Vec3i options, int eci) {
    const std::unique_ptr<zint_symbol, decltype(&ZBarcode_Delete)> symbol(ZBarcode_Create(), ZBarcode_Delete);
    symbol->symbology = symbology;
    symbol->option_1 = options[0];
    symbol->option_2 = options[1];
    symbol->option_3 = options[2];
    symbol->eci = eci;
    const std::basic_string<unsigned char> bytes(text.begin(), text.end());
    if (ZBarcode_Encode(symbol.get(), bytes.c_str(), static_cast<int>(bytes.size())) >= ZINT_ERROR)
        throw std::invalid_argument(symbol->errtxt);

    cv::Mat1b modules(symbol->rows, symbol->width);
    for (int y = 0; y < modules.rows; ++y) {
        for (int x = 0; x < modules.cols; ++x)
            modules(y, x) = (symbol->encoded_data[y][x / 8] >> (x % 8)) & 1;
    }
    return modules;
}

cv::Mat1b symbolPicture(const cv::Mat1b& modules, cv::Size moduleSize, cv::Size size, double degrees) {
    constexpr uchar kWhite = 255;
    const cv::Size symbol(modules.cols * moduleSize.width, modules.rows * moduleSize.height);
    cv::Mat1b picture(size, kWhite);
    cv::resize(modules == 0, picture({cv::Point((size - symbol) / 2), symbol}), symbol, 0, 0, cv::INTER_NEAREST_EXACT);
    const cv::Mat turn = cv::getRotationMatrix2D(cv::Point2f(size - cv::Size(1, 1)) / 2, -degrees, 1);
    cv::warpAffine(picture, picture, turn, size, cv::INTER_LINEAR, cv::BORDER_CONSTANT, kWhite);
    return picture;
}

}  // namespace sheets
