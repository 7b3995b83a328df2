// Scans through our TWAIN manager and SANE's virtual devices.
#include <opencv2/core.hpp>

#include "platform/twain/sane_setup.h"
#include "platform/twain/twain.h"
#include "support/sane_devices.h"
#include "workflow/check_papers.h"
#include "workflow/scanner/scan_fixture.h"
#include "workflow/upload.h"

using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::SizeIs;

namespace {

class SaneScan : protected SaneDevices, public ScanFixture {};

}  // namespace

TEST_F(SaneScan, EmptiesTheFeederAndTurnsEachPage) {
    offerFeeder();
    window.scannerChoice = 1;
    ASSERT_TRUE(start());
    EXPECT_THAT(scan(), IsEmpty());
    EXPECT_THAT(window.scannerNames, ElementsAre(HasSubstr(L"test:0"), HasSubstr(L"test:1")));
    EXPECT_EQ(window.scanCount, 10U);
    ASSERT_THAT(files(L"*"), SizeIs(10));
    EXPECT_EQ(qvLoadImage(files(L"*.jpg").back()).size(), cv::Size(787, 629));  // 100 x 80 mm at 200 dpi
}

TEST_F(SaneScan, EveryKindOfFrameAndTransferGivesTheSamePicture) {
    struct Case {
        QV_TRANSFER_MODE mode;
        TW_FILE_FORMAT format;
        const char* device;
    };
    const Case cases[] = {{QV_TRANSFER_NATIVE, TWFF_JFIF, ""},
                          {QV_TRANSFER_FILE, TWFF_JFIF, ""},
                          {QV_TRANSFER_FILE, TWFF_PNG, "read-limit true\nread-limit-size 1001\n"},
                          {QV_TRANSFER_FILE, TWFF_BMP, "three-pass true\nthree-pass-order GBR\n"},
                          {QV_TRANSFER_FILE, TWFF_TIFF, "depth 16\n"}};
    cv::Mat first;
    for (const Case& each : cases) {
        SCOPED_TRACE(each.format);
        offerFeeder(std::string("test-picture \"Color pattern\"\n") + each.device);
        config.scanner = {.transferMode = each.mode, .fileFormat = each.format};
        ASSERT_TRUE(start());
        EXPECT_THAT(scan(1), IsEmpty());
        ASSERT_THAT(files(L"*"), SizeIs(1));
        const cv::Mat image = qvLoadImage(files(L"*").front());
        if (first.empty())
            first = image;
        // A JPEG transfer is compressed twice, which the pattern's fine colours show; every other is lossless.
        const bool lossy = each.mode == QV_TRANSFER_FILE && each.format == TWFF_JFIF;
        EXPECT_LE(cv::norm(image, first, cv::NORM_L1) / image.total(), lossy ? 20 : 0);
        shutDown();
    }
}

TEST_F(SaneScan, AnEmptyFeederIsSilentAndAJamIsNot) {
    config.scanner.transferMode = QV_TRANSFER_FILE;
    ASSERT_TRUE(start());
    EXPECT_THAT(scan(), ElementsAre(L"没有找到扫描仪设备，请检查扫描仪是否正确连接！"));
    const cv::Mat3b sheet(80, 60, cv::Vec3b::all(255));
    offerPicture(sheet, "status-nodocs");
    EXPECT_THAT(scan(), IsEmpty());
    offerPicture(sheet, "status-jammed");
    EXPECT_THAT(scan(), ElementsAre(kTransferError));
    window.scannerChoice.reset();
    EXPECT_THAT(scan(), IsEmpty());
    EXPECT_THAT(files(L"*"), IsEmpty());
}

TEST_F(SaneScan, ASheetGoesFromTheScannerToTheService) {
    const sheets::Design design{.sections = {{sheets::Kind::ChoiceRows, 5}, {sheets::Kind::Scored, 1}}};
    offerPicture(sheets::make(design, {.identity = L"20240117"}, {.dpi = 200}).image);
    service.addExam({.examCode = design.printedNumber, .markingMode = QV_MARKING_MODE_TRACED});
    ASSERT_TRUE(start());
    EXPECT_THAT(scan(), IsEmpty());
    ASSERT_TRUE(window.request(qvStartCheck) && upload());
    ASSERT_THAT(service.sheets(), SizeIs(1));
    EXPECT_EQ(service.sheets().front().field("examNo"), "20240117");
}

TEST_F(SaneScan, ScanningGoesOnDuringTheUploadUntilTheOperatorDeclines) {
    const sheets::Design design{.sections = {{sheets::Kind::ChoiceRows, 5}, {sheets::Kind::Scored, 1}}};
    offerPicture(sheets::make(design, {.identity = L"20240117"}, {.dpi = 200}).image);
    service.addExam({.examCode = design.printedNumber, .markingMode = QV_MARKING_MODE_TRACED});
    config.scanWhileUpload = true;
    ASSERT_TRUE(start());
    EXPECT_THAT(scan(1), IsEmpty());
    ASSERT_TRUE(window.request(qvStartCheck) && window.request([] { qvPostStartUpload(false); }));
    for (const QVMB_RESULT answer : {QVMB_RESULT_OK, QVMB_RESULT_CANCEL}) {
        ASSERT_TRUE(window.runUntil([&] { return ! window.boxes.empty(); }));
        EXPECT_THAT(window.boxes.front().message, HasSubstr(L"扫描仪无纸"));
        window.answer(answer);
    }
    ASSERT_TRUE(waitForFinish());
    EXPECT_THAT(service.sheets(), SizeIs(3));
    EXPECT_THAT(imagesIn(L"已上传"), SizeIs(3));
}

TEST(SaneSetup, FindsTheFeederAmongEachDriversNames) {
    EXPECT_EQ(lwChooseFeeder({"Flatbed", "ADF Back", "ADF Front", "ADF Duplex"}, true), "ADF Duplex");
    EXPECT_EQ(lwChooseFeeder({"Flatbed", "ADF Back", "ADF Duplex", "ADF Front"}, false), "ADF Front");
    EXPECT_EQ(lwChooseFeeder({"Card Duplex", "Automatic Document Feeder"}, true), "Automatic Document Feeder");
    EXPECT_EQ(lwChooseFeeder({"Flatbed", "Transparency Adapter"}, true), "");
}
