#include "workflow/result_image.h"

#include <opencv2/imgcodecs.hpp>

#include <algorithm>
#include <cctype>

#include "foundation/paths.h"
#include "foundation/text.h"
#include "imaging/jpeg_encoder.h"
#include "platform/digest.h"
#include "platform/files.h"

namespace {

constexpr size_t kDigestDigits = 12;

bool isJpeg(std::string extension) {
    std::ranges::transform(extension, extension.begin(), [](unsigned char c) { return std::tolower(c); });
    return extension == ".jpg" || extension == ".jpeg";
}

}  // namespace

bool qvEncodeImage(const std::string& extension, const cv::Mat& image, std::vector<uchar>& bytes) {
    if (image.empty() || ! cv::haveImageWriter(extension))
        return false;
    if (isJpeg(extension) && (image.type() == CV_8UC1 || image.type() == CV_8UC3))
        return lwcvEncodeJpeg(image, bytes);
    try {
        return cv::imencode(extension, image, bytes);
    } catch (const cv::Exception&) {
        // Such as an image larger than its format can hold, which an encoder refuses by throwing.
        return false;
    }
}

bool qvWriteImage(const std::wstring& path, const cv::Mat& image, LwSync sync) {
    // Encoded in memory: OpenCV's file writers do not all notice a full disk.
    std::vector<uchar> bytes;
    return qvEncodeImage(lwWstringToUtf8(lwFileExtension(path)), image, bytes) &&
           lwWriteFile(path, {reinterpret_cast<const char*>(bytes.data()), bytes.size()}, sync);
}

std::optional<std::wstring> qvSheetStem(const std::wstring& imagePath) {
    const std::optional<std::string> content = lwReadFile(imagePath);
    if (! content)
        return std::nullopt;
    return lwFileStem(imagePath) + L"_" + lwUtf8ToWstring(lwHex(lwSha256(*content)).substr(0, kDigestDigits));
}
