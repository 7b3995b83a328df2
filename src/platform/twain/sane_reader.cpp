#include "platform/twain/sane_reader.h"

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <cstring>
#include <vector>

namespace {

constexpr SANE_Int kBlockBytes = 256 * 1024;
constexpr std::size_t kMaxFrameBytes = std::size_t{1} << 30;

SANE_Status readFrame(SANE_Handle handle, std::vector<SANE_Byte>& bytes) {
    std::vector<SANE_Byte> block(kBlockBytes);
    while (bytes.size() < kMaxFrameBytes) {
        SANE_Int count = 0;
        const SANE_Status status = sane_read(handle, block.data(), kBlockBytes, &count);
        if (status != SANE_STATUS_GOOD)
            return status == SANE_STATUS_EOF ? SANE_STATUS_GOOD : status;
        bytes.insert(bytes.end(), block.begin(), block.begin() + count);
    }
    return SANE_STATUS_NO_MEM;
}

uchar sampleAt(const SANE_Byte* line, int index, int depth) {
    if (depth == 1)
        return line[index / 8] & 0x80 >> index % 8 ? 0 : 255;  // a set bit is black
    if (depth == 8)
        return line[index];
    std::uint16_t sample = 0;
    std::memcpy(&sample, line + sizeof sample * index, sizeof sample);
    return sample >> 8;
}

// Empty when the bytes do not make a picture of the kind announced.
cv::Mat decodeFrame(const std::vector<SANE_Byte>& bytes, const SANE_Parameters& frame) {
    const int channels = frame.format == SANE_FRAME_RGB ? 3 : 1;
    const std::int64_t samples = std::int64_t{frame.pixels_per_line} * channels;
    const bool known = frame.format <= SANE_FRAME_BLUE && (frame.depth == 1 || frame.depth == 8 || frame.depth == 16);
    if (! known || samples <= 0 || samples * frame.depth > std::int64_t{frame.bytes_per_line} * 8)
        return {};
    cv::Mat picture(static_cast<int>(bytes.size() / frame.bytes_per_line), frame.pixels_per_line, CV_8UC(channels));
    for (int y = 0; y < picture.rows; ++y) {
        const SANE_Byte* line = bytes.data() + static_cast<std::size_t>(y) * frame.bytes_per_line;
        uchar* row = picture.ptr(y);
        for (int i = 0; i < samples; ++i)
            row[i] = sampleAt(line, i, frame.depth);
    }
    return picture;
}

bool addFrame(cv::Mat& image, const cv::Mat& picture, SANE_Frame format) {
    if (picture.empty() || (! image.empty() && image.size() != picture.size()))
        return false;
    if (format == SANE_FRAME_GRAY || format == SANE_FRAME_RGB) {
        cv::cvtColor(picture, image, format == SANE_FRAME_GRAY ? cv::COLOR_GRAY2BGR : cv::COLOR_RGB2BGR);
    } else {
        image.create(picture.size(), CV_8UC3);
        cv::insertChannel(picture, image, SANE_FRAME_BLUE - format);
    }
    return true;
}

}  // namespace

SANE_Status lwScanSaneImage(SANE_Handle handle, cv::Mat& image) {
    image.release();
    SANE_Parameters frame{};
    while (! frame.last_frame) {
        std::vector<SANE_Byte> bytes;
        SANE_Status status = sane_start(handle);
        if (status == SANE_STATUS_GOOD)
            status = sane_get_parameters(handle, &frame);
        if (status == SANE_STATUS_GOOD)
            status = readFrame(handle, bytes);
        if (status != SANE_STATUS_GOOD)
            return status;
        if (! addFrame(image, decodeFrame(bytes, frame), frame.format))
            return SANE_STATUS_IO_ERROR;
    }
    return SANE_STATUS_GOOD;
}
