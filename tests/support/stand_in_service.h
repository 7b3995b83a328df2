// A marking service on loopback (library karvo_stand_in_service). It keeps state as the real one would, records
// every call it carries out and can be told to fail. Any thread may use it at any time.
//
//     StandInService service;
//     service.addExam({.examCode = L"2026001", .examName = L"期中考试", .markingMode = QV_MARKING_MODE_TRACED});
//     service.fail(Call::Sheet, Fault::Drop, 2);
//     config.serviceUrl = service.url();
//     ...
//     EXPECT_EQ(service.sheets().at(0).fields.at("examNo"), "20240117");
#pragma once

#include <climits>

#include "foundation/guarded.h"
#include "support/service_calls.h"
#include "support/service_records.h"

class StandInService {
public:
    StandInService();

    // The base URL, for QvServerConfig::serviceUrl or KARVO_SERVICE_URL.
    std::string url() const;

    // The grade and subject lists hold what the examinations name. An empty examId is made up.
    void addExam(const QvExamInfo& exam);

    // As if a station had stored it. Pages located by matching are cropped from the image that the URL names.
    void storeModelPaper(const std::wstring& examCode, const QvPaperInfo& paper, const std::string& imageUrl = {});
    bool holdsModelPaper(const std::wstring& examCode) const;

    // Makes it the current card of an examination that was added before. Sheets printed from it carry the QR text
    // "E0" followed by the card's id.
    void addAnswerCard(const std::wstring& examCode, const std::wstring& cardId, const QvPaperInfo& layout);

    void addForm(const std::wstring& formId, const std::wstring& name, int rows);

    void setClockOffset(std::int64_t milliseconds);
    void offerUpdate(const QvVersionInfo& offer);

    // Returns the URL under which the bytes can be downloaded.
    std::string serveFile(const std::string& name, std::string bytes);

    // The calls carried out so far, in order. One that failed before that, as all faults but DropReply do, is not here.
    std::vector<ReceivedCall> received() const;
    std::vector<ReceivedCall> received(Call call) const;
    std::size_t count(Call call) const;

    // Recognised sheets and homework forms, each image once however often it was sent.
    std::vector<ReceivedCall> sheets() const;
    std::vector<UnrecognisedSet> unrecognisedSets() const;

    // Called on the server's threads, before the reply is sent.
    void onCall(std::function<void(const ReceivedCall&)> listener) { listener_.set(std::move(listener)); }

    // Each replaces what was set for that call before; 0 times clears it.
    static constexpr int kAlways = INT_MAX;
    void fail(Call call, Fault fault, int times = kAlways);
    void refuse(Call call, int code, const std::wstring& message, int times = kAlways);
    void answerWith(Call call, const std::string& body, int times = kAlways);

    // For requests that none of the above applies to: failAtRandom(0.1, seed), or a plan of one's own with callOf.
    void setFaultPlan(FaultPlan plan) { plan_.set(std::move(plan)); }

private:
    struct Mishap {
        Fault fault = Fault::None;
        std::string body;  // the answer when there is no fault
        int times = 0;
    };

    struct State {
        ServiceRecords records;
        std::vector<ReceivedCall> received;
        std::map<Call, Mishap> mishaps;
    };

    Fault faultFor(const HttpRequest& request);
    HttpReply answer(const HttpRequest& request);

    LwGuarded<State> state_;
    LwGuarded<FaultPlan> plan_;
    LwGuarded<std::function<void(const ReceivedCall&)>> listener_;
    LoopbackServer server_;
};
