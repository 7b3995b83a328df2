#include "support/stand_in_service.h"

#include <algorithm>
#include <optional>
#include <stdexcept>

#include "foundation/json.h"
#include "foundation/text.h"
#include "service/wire/page_info_format.h"

namespace {

HttpReply jsonReply(std::string body) {
    return {200, "application/json;charset=UTF-8", std::move(body)};
}

HttpReply fileReply(const ServiceRecords& records, const std::string& path) {
    if (! records.files.contains(path))
        return {404, "text/html", "<html><body><h1>404 Not Found</h1></body></html>"};
    return {.body = records.files.at(path)};
}

}  // namespace

StandInService::StandInService() : server_([this](const HttpRequest& request) { return answer(request); }) {
    server_.setFaultPlan([this](const HttpRequest& request) { return faultFor(request); });
}

std::string StandInService::url() const {
    return server_.url() + kServiceRoot;
}

void StandInService::addExam(const QvExamInfo& exam) {
    state_.with([&](State& state) {
        QvExamInfo& added = state.records.exams.emplace_back(exam);
        if (added.examId.empty())
            added.examId = L"id" + exam.examCode;
    });
}

void StandInService::storeModelPaper(const std::wstring& examCode, const QvPaperInfo& paper,
                                     const std::string& imageUrl) {
    Json::Value document;
    lwJsonParse(qvSetPageInfoRequest({}, examCode, paper, imageUrl).body, document);
    state_.with([&](State& state) { state.records.modelPapers[lwWstringToUtf8(examCode)] = document; });
}

bool StandInService::holdsModelPaper(const std::wstring& examCode) const {
    return state_.with(
        [&](const State& state) { return state.records.modelPapers.contains(lwWstringToUtf8(examCode)); });
}

void StandInService::addAnswerCard(const std::wstring& examCode, const std::wstring& cardId,
                                   const QvPaperInfo& layout) {
    state_.with([&](State& state) {
        const auto exam = std::ranges::find(state.records.exams, examCode, &QvExamInfo::examCode);
        if (exam == state.records.exams.end())
            throw std::invalid_argument("an answer card needs its examination");
        exam->importType = QV_IMPORT_TYPE_ANSWER_CARD;
        exam->examSheetId = cardId;
        state.records.cards[lwWstringToUtf8(cardId)] = {lwWstringToUtf8(exam->examId), answerCardLayout(layout)};
    });
}

void StandInService::addForm(const std::wstring& formId, const std::wstring& name, int rows) {
    state_.with([&](State& state) { state.records.forms[lwWstringToUtf8(formId)] = {lwWstringToUtf8(name), rows}; });
}

void StandInService::setClockOffset(std::int64_t milliseconds) {
    state_.with([&](State& state) { state.records.clockOffsetMs = milliseconds; });
}

void StandInService::offerUpdate(const QvVersionInfo& offer) {
    state_.with([&](State& state) { state.records.update = offer; });
}

std::string StandInService::serveFile(const std::string& name, std::string bytes) {
    state_.with([&](State& state) { state.records.files[kFilesFolder + name] = std::move(bytes); });
    return server_.url() + kFilesFolder + lwUrlEncodeString(name);
}

std::vector<ReceivedCall> StandInService::received() const {
    return state_.with([](const State& state) { return state.received; });
}

std::vector<ReceivedCall> StandInService::received(Call call) const {
    std::vector<ReceivedCall> found;
    state_.with([&](const State& state) {
        std::ranges::copy_if(state.received, std::back_inserter(found),
                             [&](const auto& each) { return each.call == call; });
    });
    return found;
}

std::size_t StandInService::count(Call call) const {
    return state_.with(
        [&](const State& state) { return std::ranges::count(state.received, call, &ReceivedCall::call); });
}

std::vector<ReceivedCall> StandInService::sheets() const {
    std::vector<ReceivedCall> found;
    std::set<std::string> images;
    for (const auto& [call, imageField] : {std::pair{Call::Sheet, "picBase64"}, {Call::FormSheet, "ossUrl"}}) {
        for (ReceivedCall& sheet : received(call)) {
            if (images.insert(sheet.field(imageField)).second)
                found.push_back(std::move(sheet));
        }
    }
    return found;
}

std::vector<UnrecognisedSet> StandInService::unrecognisedSets() const {
    return state_.with([](const State& state) { return state.records.unrecognised; });
}

void StandInService::fail(Call call, Fault fault, int times) {
    state_.with([&](State& state) { state.mishaps[call] = {fault, {}, times}; });
}

void StandInService::refuse(Call call, int code, const std::wstring& message, int times) {
    answerWith(call, refusalReply(call, code, lwWstringToUtf8(message)), times);
}

void StandInService::answerWith(Call call, const std::string& body, int times) {
    state_.with([&](State& state) { state.mishaps[call] = {Fault::None, body, times}; });
}

Fault StandInService::faultFor(const HttpRequest& request) {
    const Call call = callOf(request);
    const std::optional<Fault> ordered = state_.with([&](State& state) -> std::optional<Fault> {
        Mishap& mishap = state.mishaps[call];
        if (mishap.times == 0)
            return std::nullopt;
        mishap.times -= mishap.fault == Fault::None ? 0 : 1;  // a set answer is counted when it is given
        return mishap.fault;
    });
    if (ordered)
        return *ordered;
    const FaultPlan plan = plan_.get();
    return plan ? plan(request) : Fault::None;
}

HttpReply StandInService::answer(const HttpRequest& request) {
    const ReceivedCall call = parseCall(request);
    const std::optional<std::string> setAnswer = state_.with([&](State& state) -> std::optional<std::string> {
        Mishap& mishap = state.mishaps[call.call];
        if (mishap.times == 0 || mishap.fault != Fault::None)
            return std::nullopt;
        --mishap.times;
        return mishap.body;
    });
    if (setAnswer)
        return jsonReply(*setAnswer);

    HttpReply reply = state_.with([&](State& state) {
        state.received.push_back(call);
        return call.call == Call::File ? fileReply(state.records, request.path)
                                       : jsonReply(answerCall(state.records, call));
    });
    if (const auto listener = listener_.get())
        listener(call);
    return reply;
}
