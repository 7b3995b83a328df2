#include "e2e/soak_run.h"

#include "foundation/format.h"
#include "foundation/paths.h"
#include "platform/percent_encoding.h"
#include "support/readings.h"

SoakRun::SoakRun() {
    service.addExam({.examCode = sheets::Design().printedNumber, .markingMode = QV_MARKING_MODE_TRACELESS});
}

void SoakRun::addSheets(const std::wstring& folder, int count) {
    for (int i = 0; i < count; ++i) {
        const PupilSheets::Scan scan = pupils_.next();
        const std::string stem = qvFormatString("%04d", readings_.size());
        writeImage(folder + lwUtf8ToWstring(stem) + L".jpg", scan.jpeg);
        readings_[stem] = scan.reading;
    }
}

void SoakRun::expectEverySheetDelivered() {
    EXPECT_THAT(faults(), testing::IsEmpty());
    EXPECT_EQ(service.sheets().size(), sheetCount());
    for (const ReceivedCall& sheet : service.sheets())
        expectBelongTogether(sheet);
}

void SoakRun::expectBelongTogether(const ReceivedCall& sheet) {
    std::string key;
    ASSERT_TRUE(AliyunOss::parseObjectUrl(sheet.field("picBase64"), nullptr, nullptr, &key));
    const std::optional<std::string> image = bucket.object(lwPercentDecode(key));
    ASSERT_TRUE(image) << key;
    const std::string name = key.substr(key.rfind('/') + 1);
    const std::wstring& truth = readings_.at(name.substr(0, name.find('_')));
    EXPECT_EQ(readingOf(sheet), truth) << key;
    EXPECT_EQ(pupils_.readingOfJoined(*image), truth) << key;
}
