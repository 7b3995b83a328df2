// The calls of the marking service, as the service tells them apart.
#pragma once

#include <json/value.h>

#include "support/loopback_server.h"

enum class Call {
    Unknown,
    Time,
    Version,
    School,
    Grades,
    Subjects,
    ExamList,
    Exam,
    GetModel,
    SetModel,
    LegacyModel,
    CardQrCode,
    CardExam,
    ReplaceCard,
    Card,
    Form,
    FormSheet,
    FormFinish,
    UploadStart,
    Sheet,
    UploadFinish,
    Unrecognised,
    UnrecognisedFetched,
    File,
};

struct ReceivedCall {
    Call call = Call::Unknown;
    HttpRequest http;
    // Decoded: those of the query, of a form body, and the plain members of a JSON body.
    std::map<std::string, std::string> fields;

    std::string field(const std::string& name) const;  // empty when missing
    Json::Value json(const std::string& name) const;   // a field that holds JSON text, such as "objectiveQuestions"
    Json::Value jsonBody() const;
};

inline constexpr char kServiceRoot[] = "/marking";
inline constexpr char kFilesFolder[] = "/files/";

ReceivedCall parseCall(const HttpRequest& request);

inline Call callOf(const HttpRequest& request) {
    return parseCall(request).call;
}

// A reply in the envelope that the call uses.
std::string successReply(Call call, const Json::Value& payload);
std::string refusalReply(Call call, int code, const std::string& message);
