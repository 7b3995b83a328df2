#include <gmock/gmock.h>

#include <filesystem>

#include "foundation/paths.h"
#include "platform/encoding.h"
#include "ui/window_fixture.h"
#include "workflow/application.h"
#include "workflow/work_task.h"

using testing::EndsWith;
using testing::StartsWith;
using testing::UnorderedElementsAre;

namespace {

constexpr int kActionColumn = 4;

std::vector<std::string> fileNames(const std::wstring& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(lwNativePath(folder)))
        names.push_back(entry.path().filename().string());
    return names;
}

class OcrErrorGrid : public WindowFixture {
protected:
    void showSet(const std::string& url) {
        startProgram();
        window->bind("PrivateOptionLayout")->show();
        grid().setRecords({{.id = "17", .ossUrl = url, .stationMac = "../AA", .paperNumber = L"/../../2026001"}});
    }

    // Returns what the row says once the work is done.
    std::wstring clickAction() {
        settle();
        click(*grid().viewport(), grid().cellRect(1, kActionColumn).center());
        qvWorkFlowPool.waitUntilIdle();
        settle();
        return grid().cell(1, kActionColumn).text;
    }

    QvOcrErrorGrid& grid() { return window->bars.ocrErrorGrid; }
    std::string setUrl() const { return AliyunOss(bucket.options()).objectUrl("error/一班"); }
};

}  // namespace

TEST_F(OcrErrorGrid, ASetIsDownloadedIntoTheScanFolderAndTakenOverUnderItsStation) {
    const std::string names[] = {"", "a/001.jpg", "b/001.jpg", "c\\..\\002.jpg"};
    for (const std::string& name : names)
        bucket.put("error/一班/" + name, "image " + name);
    showSet(setUrl());
    ASSERT_EQ(clickAction(), L"待处理");
    EXPECT_EQ(service.received(Call::UnrecognisedFetched).size(), 1U);
    const std::wstring local = config.scanFolder + L".._AA__.._.._2026001/";
    EXPECT_EQ(lwReadFile(local + L"001.jpg"), "image a/001.jpg");
    EXPECT_EQ(lwReadFile(local + L"001_2.jpg"), "image b/001.jpg");
    EXPECT_TRUE(lwPathExists(local + L"002.jpg"));

    EXPECT_EQ(clickAction(), L"已处理");
    ASSERT_TRUE(reaches(QvPage::Scan));
    EXPECT_EQ(qvWorkTask.itemCount(), 3U);
    EXPECT_EQ(service.received(Call::School).back().field("mac"), "../AA");

    ASSERT_EQ(clickAction(), L"待处理");  // downloaded again, into the same files
    EXPECT_THAT(fileNames(local), UnorderedElementsAre("001.jpg", "001_2.jpg", "002.jpg"));
    EXPECT_EQ(lwReadFile(local + L"001_2.jpg"), "image b/001.jpg");
    EXPECT_EQ(clickAction(), L"待处理");
    EXPECT_EQ(boxText(), L"当前正在处理，请先处理完成才能处理另一个！");
}

TEST_F(OcrErrorGrid, EachFailureIsToldAndShowsInTheRow) {
    showSet("no URL");
    EXPECT_EQ(clickAction(), L"已处理");
    EXPECT_THAT(boxText(), EndsWith(L" 无法解析为云存储路径"));
    click("btn_ok");

    grid().setRecords({{.ossUrl = setUrl()}});
    EXPECT_EQ(clickAction(), L"未下载");
    EXPECT_THAT(boxText(), StartsWith(L"列举oss对象为空，URL: http://"));
    click("btn_ok");

    bucket.put("error/一班/good.jpg", "image");
    bucket.put("error/一班/bad.jpg", "image");
    bucket.setFaultPlan(
        [](const HttpRequest& request) { return request.path.ends_with("bad.jpg") ? Fault::Drop : Fault::None; });
    EXPECT_EQ(clickAction(), L"待处理");
    EXPECT_EQ(boxText(), L"有1个文件下载出错，强烈建议重试再处理！！！");
}
