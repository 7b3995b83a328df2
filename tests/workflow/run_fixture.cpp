#include "workflow/run_fixture.h"

std::multiset<std::wstring> RunFixture::readingsAtService() const {
    std::multiset<std::wstring> readings;
    for (const ReceivedCall& sheet : service.sheets()) {
        std::string reading = sheet.field("examNo");
        for (const Json::Value& question : sheet.json(sheet.fields.contains("data") ? "data" : "objectiveQuestions")) {
            if (question["type"] != "2")
                reading += " " + question["answer"].asString();
        }
        readings.insert(lwUtf8ToWstring(reading));
    }
    return readings;
}

std::multiset<std::wstring> RunFixture::readingsOf(const std::vector<QvPaperInfo>& papers) {
    std::multiset<std::wstring> readings;
    for (const QvPaperInfo& paper : papers) {
        std::wstring reading = qvStudentIdText(paper.studentId);
        for (const QvQuestionInfo& question : paper.questions) {
            if (! question.itemPos.empty())
                reading += L" " + question.answer;
        }
        readings.insert(reading);
    }
    return readings;
}
