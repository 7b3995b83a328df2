// What the stand-in marking service knows, and how each call reads or changes it. Narrow texts are UTF-8.
#pragma once

#include <cstdint>
#include <set>
#include <vector>

#include "paper/paper_info.h"
#include "service/exam_info.h"
#include "service/version_info.h"
#include "support/service_calls.h"

inline constexpr wchar_t kStandInSchoolName[] = L"示范中学";
inline constexpr char kStandInSchoolCode[] = "S0001";

// The unrecognised sheets of one upload.
struct UnrecognisedSet {
    std::string id;
    std::string examCode;
    std::string stationMac;
    std::string ossUrl;  // of their folder
    int count = 0;
    bool downloaded = false;
};

struct ServiceRecords {
    struct Card {
        std::string examId;
        Json::Value layout;
    };

    struct Form {
        std::string name;
        int rows = 0;
    };

    std::vector<QvExamInfo> exams;
    std::map<std::string, Json::Value> modelPapers;  // page-info documents by examination number
    std::map<std::string, Card> cards;
    std::map<std::string, Form> forms;
    std::map<std::string, std::set<std::string>> sheetUrls;  // by examination number
    std::vector<UnrecognisedSet> unrecognised;
    std::map<std::string, std::string> files;
    QvVersionInfo update;
    std::int64_t clockOffsetMs = 0;
};

// Carries the call out and returns the body of its reply.
std::string answerCall(ServiceRecords& records, const ReceivedCall& call);

// The layout that the service's card designer would give for a sheet like this one.
Json::Value answerCardLayout(const QvPaperInfo& paper);
