#include "workflow/result_image.h"

#include <gtest/gtest.h>

#include "platform/files.h"
#include "support/temp_folder.h"

namespace {

struct Case {
    const char* what;
    cv::Size size;
    const wchar_t* name;
    bool written;
};

const Case kCases[] = {
    {"a sheet", {800, 1100}, L"sheet.jpg", true},
    {"no picture", {0, 0}, L"empty.jpg", false},
    {"a picture too wide for the format", {70'000, 4}, L"wide.jpg", false},
    {"an extension that names no format", {80, 80}, L"sheet.qq", false},
};

}  // namespace

TEST(ResultImage, IsWrittenWholeOrNotAtAllAndNeverThrows) {
    const TempFolder folder;
    for (const Case& c : kCases) {
        const cv::Mat image(c.size, CV_8UC3, cv::Scalar(250, 250, 250));
        const std::wstring path = folder / c.name;
        bool written = false;
        EXPECT_NO_THROW(written = qvWriteImage(path, image, LwSync::None)) << c.what;
        EXPECT_EQ(written, c.written) << c.what;
        EXPECT_EQ(lwPathExists(path), c.written) << c.what;
    }
}
