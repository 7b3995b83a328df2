#include <gtest/gtest.h>
#include <sys/wait.h>

#include <fstream>

#include "foundation/format.h"
#include "foundation/json.h"
#include "foundation/text.h"
#include "sheets/sheets.h"
#include "support/temp_folder.h"

namespace {

class ReadSheets : public testing::Test {
protected:
    void SetUp() override {
        const sheets::Sheet model = sheets::make(design);
        model.save(folder / L"model.jpg");
        choices = model.truth.questions[0].pos[0] | model.truth.questions[2].pos[0];
        sheets::make(design, {.identity = L"20240117", .questions = {L"B", L"", L"AD"}}, {.skew = 1, .quarterTurns = 2})
            .save(folder / L"a.jpg");
    }

    // Returns the exit code.
    int run(const std::string& arguments) {
        const std::string command =
            "cd '" + lwNativePath(folder.path()) + "' && '" READ_SHEETS "' " + arguments + " >out 2>/dev/null";
        const int status = std::system(command.c_str());
        lines.clear();
        std::ifstream out(lwNativePath(folder / L"out"));
        for (std::string line; std::getline(out, line);)
            EXPECT_TRUE(lwJsonParse(line, lines.emplace_back())) << line;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    void draw(int type) const {
        folder.write(
            L"draw.json",
            qvFormatString(
                R"([{"type": %d, "rect": [%d, %d, %d, %d], "horizontal": true, "number": 3, "options": "甲乙丙丁"}])",
                type, choices.x + 20, choices.y - 4, choices.width - 14, choices.height + 8));
    }

    const sheets::Design design{.sections = {{sheets::Kind::ChoiceRows, 3}, {sheets::Kind::Written, 2}}};
    const TempFolder folder;
    cv::Rect choices;
    std::vector<Json::Value> lines;
};

TEST_F(ReadSheets, PrintsALineForEachArgumentInOrder) {
    ASSERT_EQ(run("--mode 3 --threads 3 --model model.jpg a.jpg missing.jpg a.jpg"), 0);
    ASSERT_EQ(lines.size(), 3U);
    EXPECT_EQ(lines[1]["file"], "missing.jpg");
    EXPECT_EQ(lines[1]["state"], 4);
    EXPECT_GT(lines[2]["ms"].asDouble(), 0);
    lines[2].removeMember("ms");
    Json::Value expected;
    ASSERT_TRUE(lwJsonParse(R"({"file": "a.jpg", "state": 1, "paperNumber": "2026001", "studentId": "20240117",
        "studentDoubt": false, "absent": false, "symbols": [], "strips": [], "questions": [
        {"type": 0, "answer": "B", "score": 0.0, "doubt": false}, {"type": 0, "answer": "", "score": 0.0, "doubt": false},
        {"type": 0, "answer": "AD", "score": 0.0, "doubt": false}]})",
                            expected));
    EXPECT_EQ(lines[2], expected);
}

TEST_F(ReadSheets, CountsTheCellsOfAStripFromOne) {
    const sheets::Design form{.printedNumber = L"",
                              .qrText = L"A123",
                              .identity = sheets::Identity::ClassSeatAcross,
                              .sections = {{sheets::Kind::ErrorStrips, 2}}};
    sheets::make(form, {.identity = L"03 27", .strips = {{1, 4}, {}}}).save(folder / L"form.jpg");
    ASSERT_EQ(run("--mode 4 form.jpg"), 0);
    Json::Value expected;
    ASSERT_TRUE(lwJsonParse("[[2, 5], []]", expected));
    EXPECT_EQ(lines.at(0)["strips"], expected);
}

TEST_F(ReadSheets, ReadsWhatWasDrawnOnAFramedModel) {
    const std::string arguments = "--mode 3 --model model.jpg --frame 413.5,584.5,800,1144,0 --draw draw.json a.jpg";
    draw(5);
    ASSERT_EQ(run(arguments), 0);
    EXPECT_EQ(lines.at(0)["questions"].size(), 3U);
    EXPECT_EQ(lines.at(0)["questions"][2]["answer"], "甲丁");
    draw(1);
    EXPECT_EQ(run(arguments), 1) << "no QR code is there";
    EXPECT_EQ(run("--mode 3 --frame 1,2,3 a.jpg"), 2);
}

}  // namespace
