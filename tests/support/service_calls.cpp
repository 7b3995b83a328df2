#include "support/service_calls.h"

#include "foundation/json.h"

namespace {

const std::map<std::string, Call> kCallsByPath{
    {"GET /upload/get/version/info", Call::Version},
    {"GET /upload/get/school/grade/info", Call::Grades},
    {"GET /upload/get/school/subject/info", Call::Subjects},
    {"POST /upload/list/exam/info", Call::ExamList},
    {"GET /upload/get/exam_homework/info", Call::Exam},
    {"POST /upload/get/exam/page/info", Call::GetModel},
    {"POST /upload/set/exam/page/info", Call::SetModel},
    {"GET /exam/sheet/get/qrcode", Call::CardQrCode},
    {"GET /exam/sheet/get/exam", Call::CardExam},
    {"POST /exam/sheet/replace/sheet", Call::ReplaceCard},
    {"GET /exam/sheet/get/sheet", Call::Card},
    {"GET /home/work/upload/assis/verfiy", Call::Form},
    {"GET /home/work/upload/outline/verfiy", Call::Form},
    {"POST /home/work/upload/data", Call::FormSheet},
    {"POST /home/work/upload/outline/data", Call::FormSheet},
    {"GET /home/work/upload/all/notice", Call::FormFinish},
    {"GET /home/work/upload/outline/all/notice", Call::FormFinish},
};

// By the fields "dispatcher" and "type".
const std::map<std::string, Call> kCallsByNumber{
    {"10010/", Call::Time},          {"10006/4", Call::School},       {"10002/3", Call::UploadStart},
    {"10002/9", Call::UploadFinish}, {"10002/5", Call::LegacyModel},  {"10002/8", Call::LegacyModel},
    {"10002/1", Call::Sheet},        {"10002/4", Call::Sheet},        {"10002/12", Call::Sheet},
    {"10002/13", Call::Sheet},       {"10009/1", Call::Unrecognised}, {"10009/3", Call::UnrecognisedFetched},
};

Call lookUp(const std::map<std::string, Call>& calls, const std::string& key) {
    return calls.contains(key) ? calls.at(key) : Call::Unknown;
}

Call classify(const ReceivedCall& received) {
    const HttpRequest& http = received.http;
    if (! http.path.starts_with(kServiceRoot))
        return http.path.starts_with(kFilesFolder) ? Call::File : Call::Unknown;
    const std::string route = http.method + " " + http.path.substr(std::string_view(kServiceRoot).size());
    if (route == "POST /dispatcher.do")
        return lookUp(kCallsByNumber, received.field("dispatcher") + "/" + received.field("type"));
    return lookUp(kCallsByPath, route);
}

Json::Value parsed(const std::string& text) {
    Json::Value json;
    return lwJsonParse(text, json) ? json : Json::Value();
}

bool usesCardEnvelope(Call call) {
    return call == Call::CardQrCode || call == Call::CardExam || call == Call::ReplaceCard || call == Call::Card;
}

std::string reply(Call call, int code, const std::string& message, const Json::Value& payload) {
    Json::Value json;
    json["code"] = code;
    json[usesCardEnvelope(call) ? "message" : "msg"] = message;
    json[usesCardEnvelope(call) ? "result" : "obj"] = payload;
    return lwJsonWrite(json);
}

}  // namespace

std::string ReceivedCall::field(const std::string& name) const {
    return fields.contains(name) ? fields.at(name) : "";
}

Json::Value ReceivedCall::json(const std::string& name) const {
    return parsed(field(name));
}

Json::Value ReceivedCall::jsonBody() const {
    return parsed(http.body);
}

ReceivedCall parseCall(const HttpRequest& request) {
    ReceivedCall received{Call::Unknown, request, request.query};
    const auto type = request.headers.find("content-type");
    if (type == request.headers.end() || type->second != "application/json") {
        received.fields.merge(parseFormFields(request.body));
    } else if (const Json::Value body = received.jsonBody(); body.isObject()) {
        for (const std::string& name : body.getMemberNames())
            received.fields[name] = lwJsonGetString(body, name);
    }
    received.call = classify(received);
    return received;
}

std::string successReply(Call call, const Json::Value& payload) {
    return reply(call, usesCardEnvelope(call) ? 200 : 0, "成功", payload);
}

std::string refusalReply(Call call, int code, const std::string& message) {
    return reply(call, code, message, {});
}
