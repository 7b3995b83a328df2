// QR codes from libqrencode and barcodes from libzint, as grids of modules that are 1 where dark.
#pragma once

#include <opencv2/core/mat.hpp>

#include <string_view>

namespace sheets {

// `level` counts L, M, Q, H from 0. Version 0 is the smallest that holds the text.
cv::Mat1b qrModules(std::string_view text, int version = 0, int level = 1);

// `symbology` is one of libzint's BARCODE_ values, the options are its option_1 to option_3.
cv::Mat1b zintModules(std::string_view text, int symbology, cv::Vec3i options = {-1, 0, 0}, int eci = 0);

// The modules in black, each of `moduleSize` pixels, in the middle of a white picture and turned clockwise about it.
cv::Mat1b symbolPicture(const cv::Mat1b& modules, cv::Size moduleSize, cv::Size size, double degrees = 0);

}  // namespace sheets
