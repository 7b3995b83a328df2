#include "ocr/image_file.h"

#include <opencv2/imgcodecs.hpp>

#include <filesystem>
#include <fstream>
#include <vector>

#include "foundation/text.h"
#include "imaging/jpeg_decoder.h"
#include "imaging/png_decoder.h"
#include "ocr/image_header.h"

namespace {

// Both sides of A3 at 600 dpi come to 140 million pixels. A small file can claim far more, and take minutes.
constexpr double kMaxPixels = 150e6;
constexpr std::uintmax_t kMaxFileBytes = 600'000'000;

std::vector<uchar> bytesOf(const std::string& path) {
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    if (error || size > kMaxFileBytes)
        return {};
    std::vector<uchar> bytes(size);
    std::ifstream file(path, std::ios::binary);
    if (! file.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size)))
        return {};
    return bytes;
}

cv::Mat readImage(const std::string& path, LwcvJpegChannels channels) {
    const std::vector<uchar> bytes = bytesOf(path);
    const QvImageHeader header = qvInspectImage(bytes);
    if (bytes.empty() || header.cutShort || header.pixels > kMaxPixels)
        return {};
    if (cv::Mat image; header.isJpeg && ! header.mayBeTurned && lwcvDecodeJpeg(bytes, image, channels))
        return image;
    const bool grey = channels == LwcvJpegChannels::AsStored && header.isPlainGreyPng;
    if (cv::Mat image; grey && lwcvDecodeBilevelPng(bytes, image))
        return image;
    try {
        return cv::imdecode(bytes, grey ? cv::IMREAD_GRAYSCALE : cv::IMREAD_COLOR);
    } catch (const cv::Exception&) {
        return {};
    }
}

}  // namespace

cv::Mat qvLoadImage(const std::wstring& path) {
    return qvReadImageColor(lwNativePath(path));
}

cv::Mat qvReadImageColor(const std::string& path) {
    return readImage(path, LwcvJpegChannels::Bgr);
}

cv::Mat qvLoadScan(const std::wstring& path) {
    return readImage(lwNativePath(path), LwcvJpegChannels::AsStored);
}
