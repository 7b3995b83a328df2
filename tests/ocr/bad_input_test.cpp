#include <gtest/gtest.h>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "ocr/gray_image.h"
#include "ocr/image_file.h"
#include "ocr/image_header.h"
#include "ocr/pages/pages_by_qr_code.h"
#include "ocr/pages/pages_matcher.h"
#include "ocr/test_paper_discern.h"
#include "sheets/sheets.h"
#include "support/temp_folder.h"

namespace {

std::string encoded(const cv::Mat& image, const std::string& extension, const std::vector<int>& options = {}) {
    std::vector<uchar> bytes;
    cv::imencode(extension, image, bytes, options);
    return {bytes.begin(), bytes.end()};
}

TEST(BadInput, AFileThatIsNotAWholeImageIsUnreadable) {
    const cv::Mat scan = sheets::make({}).image;
    const std::string jpeg = encoded(scan, ".jpg", {cv::IMWRITE_JPEG_RST_INTERVAL, 4});
    const std::string progressive = encoded(scan, ".jpg", {cv::IMWRITE_JPEG_PROGRESSIVE, 1});
    const std::string png = encoded(scan, ".png");
    const std::string withThumbnail =
        jpeg.substr(0, 2) + std::string("\xFF\xE1\x00\x06\xFF\xD8\xFF\xD9", 8) + jpeg.substr(2);
    std::string huge = jpeg;
    huge.replace(huge.find("\xFF\xC0") + 5, 4, "\x70\x70\x70\x70");
    const auto cut = [](const std::string& file) { return file.substr(0, file.size() * 9 / 10); };
    const std::pair<std::string, bool> cases[] = {
        {jpeg + "padding", true},
        {progressive, true},
        {withThumbnail, true},
        {"", false},
        {"not a picture", false},
        {cut(jpeg), false},
        {cut(progressive), false},
        {cut(withThumbnail), false},
        {cut(png), false},
        {jpeg.substr(0, 3), false},
        {cut(jpeg) + std::string(9999, '\0'), false},
        {huge, false},
    };
    const TempFolder folder;
    for (int i = 0; const auto& [bytes, readable] : cases) {
        cv::Mat joined;
        QvPaperInfo paper;
        EXPECT_EQ(qvDiscernPaperFile(folder.write(L"答题卡.jpg", bytes), joined, paper, {}, QV_MARKING_MODE_UNSET,
                                     nullptr, true),
                  readable ? QV_TASK_STATE_SUCCESS : QV_TASK_STATE_FILE_UNREADABLE)
            << "case " << i;
        ++i;
    }
    EXPECT_TRUE(qvLoadImage(folder / L"missing.jpg").empty());
    EXPECT_TRUE(qvLoadImage(folder.path()).empty());
}

TEST(BadInput, TheSizeIsKnownBeforeDecoding) {
    for (const char* extension : {".jpg", ".png", ".bmp", ".tif"}) {
        const std::string file = encoded(cv::Mat::zeros(300, 517, CV_8UC3), extension);
        EXPECT_EQ(qvInspectImage(std::vector<uchar>(file.begin(), file.end())).pixels, 300 * 517) << extension;
    }
}

// A scan loads as grey only where the colour decoder would copy one grey channel into all three.
TEST(BadInput, OnlyAPlainGreyPngLoadsAsGrey) {
    cv::Mat grey(40, 60, CV_8UC1, cv::Scalar::all(255));
    grey(cv::Rect(10, 5, 30, 20)) = 0;
    grey(cv::Rect(45, 25, 10, 10)) = 128;
    cv::Mat colour;
    cv::cvtColor(grey, colour, cv::COLOR_GRAY2BGR);
    colour(cv::Rect(0, 0, 5, 5)) = cv::Scalar(0, 0, 255);
    cv::Mat deep;
    grey.convertTo(deep, CV_16UC1, 257);
    const std::pair<std::string, bool> cases[] = {
        {encoded(grey > 0, ".png", {cv::IMWRITE_PNG_BILEVEL, 1}), true},
        {encoded(grey, ".png"), true},
        {encoded(colour, ".png"), false},
        {encoded(deep, ".png"), false},
        {encoded(grey, ".bmp"), false},
    };
    const TempFolder folder;
    for (int i = 0; const auto& [file, isGrey] : cases) {
        const std::vector<uchar> bytes(file.begin(), file.end());
        EXPECT_EQ(qvInspectImage(bytes).isPlainGreyPng, isGrey) << "case " << i;
        const cv::Mat loaded = qvLoadScan(folder.write(L"scan", file));
        cv::Mat expected;
        cv::cvtColor(cv::imdecode(bytes, cv::IMREAD_COLOR), expected, cv::COLOR_BGR2GRAY);
        ASSERT_EQ(loaded.type(), isGrey ? CV_8UC1 : CV_8UC3) << "case " << i;
        EXPECT_EQ(cv::norm(qvGrayToRead(loaded, "test"), expected, cv::NORM_INF), 0) << "case " << i;
        ++i;
    }
}

// An Exif segment whose first directory holds only the orientation.
std::string withOrientation(const std::string& jpeg, char orientation) {
    const std::string tiff("MM\0*\0\0\0\x08\0\x01\x01\x12\0\x03\0\0\0\x01\0", 19);
    const std::string exif = std::string("Exif\0\0", 6) + tiff + orientation + std::string(6, '\0');
    const std::string length{'\0', static_cast<char>(exif.size() + 2)};
    return jpeg.substr(0, 2) + "\xFF\xE1" + length + exif + jpeg.substr(2);
}

TEST(BadInput, AnExifTurnIsMadeAsTheImageLibraryMakesIt) {
    cv::Mat image(30, 50, CV_8UC3, cv::Scalar::all(255));
    image(cv::Rect(0, 0, 10, 10)) = cv::Scalar(0, 0, 255);
    const std::string jpeg = encoded(image, ".jpg");
    const TempFolder folder;
    for (const char orientation : {'\1', '\3', '\6', '\x09'}) {
        const std::string file = withOrientation(jpeg, orientation);
        const std::vector<uchar> bytes(file.begin(), file.end());
        EXPECT_EQ(qvInspectImage(bytes).mayBeTurned, orientation != '\1') << int(orientation);
        const cv::Mat expected = cv::imdecode(bytes, cv::IMREAD_COLOR);
        if (orientation == '\6') {
            EXPECT_EQ(expected.size(), cv::Size(30, 50)) << "the library turns the image";
        }
        const cv::Mat loaded = qvLoadImage(folder.write(L"turned.jpg", file));
        ASSERT_EQ(loaded.size(), expected.size()) << int(orientation);
        EXPECT_EQ(cv::norm(loaded, expected, cv::NORM_INF), 0) << int(orientation);
    }
}

std::vector<cv::Mat> imagesOfNoSheet() {
    const cv::Size a4(827, 1169);
    cv::Mat noise(a4, CV_8UC3);
    cv::RNG(1).fill(noise, cv::RNG::UNIFORM, 0, 256);
    cv::Mat tile(24, 24, CV_8UC3, cv::Scalar::all(255));
    tile(cv::Rect(6, 6, 13, 13)) = cv::Scalar::all(0);
    return {cv::Mat::zeros(1, 1, CV_8UC3), cv::Mat::zeros(1, 5000, CV_8UC3),           cv::Mat::zeros(5000, 1, CV_8UC3),
            cv::Mat::zeros(a4, CV_8UC3),   cv::Mat(a4, CV_8UC3, cv::Scalar::all(255)), noise,
            cv::repeat(tile, 49, 35)};
}

TEST(BadInput, AnImageOfNoSheetEndsInAStatusOnEveryRoad) {
    const sheets::Sheet blank = sheets::makeJoined({});
    QvPaperInfo matched = blank.truth;
    matched.locateMethod = QV_LOCATE_BY_MATCHING;
    ASSERT_TRUE(qvPageMatcherMakeModelPages(matched.modelPages, {blank.image}));
    for (const cv::Mat& image : imagesOfNoSheet()) {
        SCOPED_TRACE(testing::Message() << image.size() << cv::mean(image));
        cv::Mat joined;
        QvPaperInfo paper;
        EXPECT_EQ(qvDiscernPaper(image, joined, paper, {}, QV_MARKING_MODE_AUTO, &matched, true),
                  QV_TASK_STATE_PAGE_NOT_FOUND);
        for (const QvDiscernParams& params :
             {QvDiscernParams(), {.inputDpi = 300, .inputLayout = QV_PAGE_LAYOUT_FOLDED}}) {
            EXPECT_EQ(qvDiscernPaper(image, joined, paper, params, QV_MARKING_MODE_AUTO, nullptr, true),
                      QV_TASK_STATE_PAGE_NOT_FOUND);
            EXPECT_FALSE(qvPreDiscernPaperNumberQrCode(paper.paperNumber, image, params));
            std::vector<cv::RotatedRect> frames;
            int dpi = 0;
            EXPECT_TRUE(qvFindPagePosByQrCode(frames, dpi, image, {}, params));
        }
        // The operator can frame anything.
        for (const QV_MARKING_MODE mode : {QV_MARKING_MODE_AUTO, QV_MARKING_MODE_ERROR_REGISTRY_FORM}) {
            qvDiscernPageImages({image}, joined, paper, {}, mode, nullptr);
            EXPECT_TRUE(qvStudentIdIsDoubtful(paper.studentId));
        }
    }
}

}  // namespace
