// What was read from a sheet, in a form that can be compared: the pupil's number followed by the choices.
#pragma once

#include "foundation/text.h"
#include "paper/paper_info.h"
#include "support/service_calls.h"

inline std::wstring readingOf(const QvPaperInfo& paper) {
    std::wstring reading = qvStudentIdText(paper.studentId);
    for (const QvQuestionInfo& question : paper.questions) {
        if (! question.itemPos.empty())
            reading += L" " + question.answer;
    }
    return reading;
}

inline std::wstring readingOf(const ReceivedCall& sheet) {
    std::string reading = sheet.field("examNo");
    for (const Json::Value& question : sheet.json(sheet.fields.contains("data") ? "data" : "objectiveQuestions")) {
        if (question["type"] != "2")
            reading += " " + question["answer"].asString();
    }
    return lwUtf8ToWstring(reading);
}
