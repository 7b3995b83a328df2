// Whole batches, from the first click to what arrives at the service and in the bucket.

#include <gmock/gmock.h>

#include <QListWidget>
#include <QTabBar>
#include <QTabWidget>
#include <filesystem>

#include "foundation/format.h"
#include "foundation/log.h"
#include "foundation/text.h"
#include "platform/launch.h"
#include "support/captured_log.h"
#include "support/sane_devices.h"
#include "support/scoped_env.h"
#include "ui/window_fixture.h"

namespace {

using testing::ElementsAre;
using testing::UnorderedElementsAreArray;

class Roads : public WindowFixture {
protected:
    // Returns the file, and notes in `expected` what the service should learn from it.
    std::wstring addSheet(const sheets::Design& design, const std::string& examCode) {
        sheets::Answers answers = sheets::randomAnswers(design, ++sheetCount_);
        answers.sloppy = false;
        std::string choices;
        const sheets::Sheet sheet = sheets::make(design, answers, {.dpi = 200, .skew = 1});
        for (const QvQuestionInfo& question : sheet.truth.questions) {
            if (qvIsChoice(question.type))
                choices += " " + lwWstringToUtf8(question.answer);
        }
        expected.push_back(examCode + " " + lwWstringToUtf8(answers.identity) + choices);
        return folder.write(qvFormatWstring(L"class/%03d.jpg", sheetCount_), {sheet.jpeg.begin(), sheet.jpeg.end()});
    }

    // In the form of `expected`.
    std::vector<std::string> arrived() const {
        std::vector<std::string> lines;
        for (const ReceivedCall& sheet : service.sheets()) {
            std::string line = sheet.field("examineNo") + " " + sheet.field("examNo");
            const bool traceless = sheet.fields.contains("data");
            for (const Json::Value& question : sheet.json(traceless ? "data" : "objectiveQuestions"))
                line += " " + question["answer"].asString();
            lines.push_back(line);
        }
        return lines;
    }

    void addMidterm() {
        service.addExam({.examCode = L"2026001", .examName = L"期中考试", .markingMode = QV_MARKING_MODE_TRACED});
    }

    void checkAndUpload() {
        click("ScanOrLoadNextButton");
        ASSERT_TRUE(reaches(QvPage::Editor));
        click("NetStartUploadButton");
        ASSERT_TRUE(reaches(QvPage::Finish));
    }

    std::vector<std::wstring> summaryRow(int row) const {
        const auto& grid = dynamic_cast<LwGridCtl&>(*window->bind("Finish2GridPos")->findChild<QAbstractScrollArea*>());
        std::vector<std::wstring> texts;
        for (int column = 0; row < grid.rowCount() && column < grid.columnCount(); ++column)
            texts.push_back(grid.cell(row, column).text);
        return texts;
    }

    std::vector<std::string> expected;

private:
    unsigned sheetCount_ = 0;
};

TEST_F(Roads, AFolderIsCheckedAndUploaded) {
    addMidterm();
    addSheet({}, "2026001");
    addSheet({}, "2026001");
    startProgram();
    EXPECT_EQ(text("StatusLabel"), L"正常");
    loadFolderOf(addSheet({}, "2026001"));
    EXPECT_EQ(text("LoadCountLabel"), L"3");

    click("ScanOrLoadNextButton");
    ASSERT_TRUE(reaches(QvPage::Editor));
    EXPECT_EQ(text("NetExamNameLabel"), L"期中考试");
    EXPECT_EQ(text("NetChoiceQuestionLabel"), L"客观题数：20");
    EXPECT_EQ(text("NetSubjectiveQuestionLabel"), L"评分框数：3");

    click("NetStartUploadButton");
    ASSERT_TRUE(reaches(QvPage::Finish));
    EXPECT_THAT(arrived(), UnorderedElementsAreArray(expected));
    EXPECT_TRUE(service.holdsModelPaper(L"2026001"));
    EXPECT_EQ(service.count(Call::UploadStart), 1U);
    EXPECT_THAT(bucket.keys(), testing::Contains(testing::EndsWith(".jpg")).Times(4));  // with the model paper
    EXPECT_EQ(text("FinishOkNumLabel"), L"3");
    EXPECT_FALSE(isShown("FinishRetryButton"));

    click("FinishResetButton");
    ASSERT_TRUE(reaches(QvPage::Scan));
    EXPECT_FALSE(window->bind("ScanOrLoadNextButton")->isEnabled());
}

TEST_F(Roads, AFailedSheetIsSentAgainAndTheOthersAreNot) {
    addMidterm();
    addSheet({}, "2026001");
    startProgram();
    loadFolderOf(addSheet({}, "2026001"));
    service.fail(Call::Sheet, Fault::Drop, 1);
    ASSERT_NO_FATAL_FAILURE(checkAndUpload());
    EXPECT_EQ(text("FinishOkNumLabel") + L"/" + text("FinishUploadErrorNumLabel"), L"1/1");

    std::vector<std::wstring> opened;
    lwSetLauncher([&](const std::wstring&, const std::vector<std::wstring>& arguments) {
        opened = arguments;
        return true;
    });
    click("FinishCheckErrorFileButton");
    lwSetLauncher({});
    ASSERT_EQ(opened.size(), 1U);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(lwWstringToUtf8(opened[0])), {}), 1);
    click("btn_ok");

    click("FinishRetryButton");
    ASSERT_TRUE(runUntil([&] { return text("FinishUploadErrorNumLabel") == L"0"; }));
    EXPECT_THAT(arrived(), UnorderedElementsAreArray(expected));
    EXPECT_EQ(service.count(Call::Sheet), 2U);
}

TEST_F(Roads, AMixedBatchEndsOnTheSummary) {
    std::wstring file;
    for (const auto& [code, name, count] : {std::tuple{L"301", L"数学", 2}, {L"302", L"物理", 1}}) {
        const std::wstring card = std::wstring(L"9") + code;
        const sheets::Design design{
            .printedNumber = L"", .qrText = L"E0" + card, .sections = {{sheets::Kind::ChoiceRows, 5 * count}}};
        service.addExam({.examCode = code, .examName = name, .markingMode = QV_MARKING_MODE_TRACELESS});
        service.addAnswerCard(code, card, sheets::makeJoined(design).truth);
        for (int i = 0; i < count; ++i)
            file = addSheet(design, lwWstringToUtf8(code));
    }
    folder.write(L"class/torn.jpg", "no image");
    startProgram();
    loadFolderOf(file);

    click("ScanOrLoadNextButton");
    ASSERT_TRUE(reaches(QvPage::MixedFinish));
    EXPECT_THAT(arrived(), UnorderedElementsAreArray(expected));
    EXPECT_THAT(summaryRow(1), ElementsAre(L"数学", L"301", L"2", L"0"));
    EXPECT_THAT(summaryRow(2), ElementsAre(L"物理", L"302", L"1", L"0"));
    EXPECT_THAT(summaryRow(3), ElementsAre(L"未知考试试卷", L"——", L"0", L"1"));
    EXPECT_EQ(text("Finish2RetryLabel"), L"当前有1张试卷上传失败，请尝试重新上传！");
    EXPECT_TRUE(isShown("Finish2RetryButton"));
}

// SANE's test devices feed ten pages of a pattern. Nothing can be read on those, so a loaded sheet names the
// examination and the scans arrive as unrecognised.
TEST_F(Roads, ScansFromTheChosenDeviceReachTheBucket) {
    folder.write(L"sane/dll.conf", "test\n");
    folder.write(L"sane/test.conf", "number_of_devices 2\nresolution_max 1200\ntest-picture \"Color pattern\"\n");
    const ScopedEnv devices("SANE_CONFIG_DIR", lwWstringToUtf8(folder / L"sane"));
    keepSaneTestBackendLoaded();
    config.uploadUnrecognised = true;
    addMidterm();
    startProgram();
    loadFolderOf(addSheet({}, "2026001"));

    QTabBar* tabs = window->bind<QTabWidget>("ScanTabs")->tabBar();
    click(*tabs, tabs->tabRect(0).center());
    inNextDialog([](QWidget& dialog) {
        auto* list = dialog.findChild<QListWidget*>();
        EXPECT_EQ(list->count(), 2);
        click(*list->viewport(), list->visualItemRect(list->item(1)).center());
        click(*dialog.findChild<QWidget*>("btn_ok"));
    });
    click("StartScanButton");
    ASSERT_TRUE(runUntil([&] { return text("ScanCountLabel") != L"1" && isShown("StartScanButton"); }));
    EXPECT_EQ(text("ScanCountLabel"), L"11");
    EXPECT_THAT(readLogFile(qvGetLogFile()), testing::HasSubstr(L"test:1"));

    ASSERT_NO_FATAL_FAILURE(checkAndUpload());
    EXPECT_EQ(arrived(), expected);
    EXPECT_EQ(bucket.keys("error/").size(), 10U);
    ASSERT_EQ(service.unrecognisedSets().size(), 1U);
    EXPECT_EQ(service.unrecognisedSets()[0].count, 10);
}

}  // namespace
