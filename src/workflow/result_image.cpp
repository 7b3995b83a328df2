#include "workflow/result_image.h"

#include <opencv2/imgcodecs.hpp>

#include "foundation/paths.h"
#include "foundation/text.h"
#include "platform/digest.h"
#include "platform/files.h"

namespace {

constexpr size_t kDigestDigits = 12;

}  // namespace

bool qvWriteImage(const std::wstring& path, const cv::Mat& image, LwSync sync) {
    // Encoded in memory: OpenCV's file writers do not all notice a full disk.
    const std::string extension = lwWstringToUtf8(lwFileExtension(path));
    std::vector<uchar> bytes;
    if (image.empty() || ! cv::haveImageWriter(extension))
        return false;
    try {
        if (! cv::imencode(extension, image, bytes))
            return false;
    } catch (const cv::Exception&) {
        // Such as a JPEG wider or taller than 65,500 pixels, which an encoder refuses by throwing.
        return false;
    }
    return lwWriteFile(path, {reinterpret_cast<const char*>(bytes.data()), bytes.size()}, sync);
}

std::optional<std::wstring> qvSheetStem(const std::wstring& imagePath) {
    const std::optional<std::string> content = lwReadFile(imagePath);
    if (! content)
        return std::nullopt;
    return lwFileStem(imagePath) + L"_" + lwUtf8ToWstring(lwHex(lwSha256(*content)).substr(0, kDigestDigits));
}
