// A connection to the stand-in service and bucket, and small papers whose every number can be followed by hand.
#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "foundation/text.h"
#include "service/server.h"
#include "support/stand_in_bucket.h"
#include "support/stand_in_service.h"

class ServiceTest : public testing::Test {
protected:
    QvServerConfig onlineConfig() const {
        return {.serviceUrl = service.url(), .mac = "00-1A", .oss = bucket.options(), .timeout = 60};
    }

    // "METHOD target body" of the last call carried out, as it was on the wire.
    std::string lastRequest() const {
        const HttpRequest http = service.received().back().http;
        const std::string target = http.target.substr(std::string_view(kServiceRoot).size());
        return http.method + " " + target + (http.body.empty() ? "" : " " + http.body);
    }

    StandInService service;
    StandInBucket bucket;
    QvServer server{onlineConfig()};
    int code = -1;
    std::wstring message = L"stale";
};

// For tests that make many calls and need somewhere for their answers to go.
struct Outputs {
    QvExamInfo exam;
    QvPaperInfo paper;
    QvVersionInfo version;
    std::vector<QvGradeInfo> grades;
    std::vector<QvSubjectInfo> subjects;
    std::vector<QvExamInfo> exams;
    std::wstring text;
    std::string bytes;
    int64_t time = 0;
    int pageTotal = 0;
    bool hasModel = false;
};

inline QvExamInfo examIn(QV_MARKING_MODE mode, QV_REGION_MODE region = QV_REGION_MODE_SCHOOL) {
    return {.examCode = L"77", .examName = L"期中", .markingMode = mode, .regionMode = region};
}

// Every block has a place and a reading of its own, so a request shows which one it took.
inline QvStudentIdInfo identityOf(QV_STUDENT_ID_TYPE type) {
    QvStudentIdInfo id{.type = type};
    id.roomSeatH = {{400, 400, 200, 40}, L"01", L"02", false, false, false};
    id.roomSeatV = {{10, 100, 42, 500}, L"03", L"04", false, false, true};
    id.code = {.area = {700, 20, 90, 80}, .text = L"555"};
    id.number = {.pos = {350, 350, 60, 70},
                 .itemPos = {{{1, 2, 3, 4}, {5, 6, 7, 8}}},
                 .itemText = {{L"0", L"1"}},
                 .number = L"888",
                 .manualPosition = true,
                 .locationDoubt = false,
                 .unsure = false};
    id.handwritten = {.pos = {1000, 900, 80, 30}, .itemPos = {{9, 8, 7, 6}}};
    return id;
}

inline QvPaperInfo twoPagePaper(QV_STUDENT_ID_TYPE identity) {
    QvPaperInfo paper;
    paper.pages = {{.kind = 2}, {.kind = 1}};
    paper.pagePos = {{0, 0, 800, 1100}, {800, 0, 700, 1000}};
    paper.studentId = identityOf(identity);
    return paper;
}

// A choice question, a score box that juts out of the pages, and an answer in two areas.
inline std::vector<QvQuestionInfo> threeQuestions() {
    return {{.type = QV_QUESTION_MULTIPLE_CHOICE,
             .pos = {{10, 20, 30, 40}},
             .itemPos = {{11, 21, 5, 6}, {21, 21, 5, 6}},
             .itemText = {L"A", L"B"},
             .answer = L"A&B",
             .locationDoubt = false,
             .unsure = false,
             .confidence = 0.998046875,
             .autoNo = 1,
             .questionNo = L"1.1",
             .fullScore = 2.5,
             .halfPoint = 1},
            {.type = QV_QUESTION_SCORE_BOX,
             .pos = {{1490, 5, 30, 20}},
             .score = -0.5,
             .locationDoubt = false,
             .confidence = 0.998046875,
             .autoNo = 2,
             .questionNo = L"2",
             .fullScore = 10},
            {.type = QV_QUESTION_SUBJECTIVE,
             .pos = {{1, 1, 2, 2}, {3, 3, 4, 4}},
             .unsure = false,
             .confidence = 0.5,
             .autoNo = 3,
             .questionNo = L"3"}};
}
