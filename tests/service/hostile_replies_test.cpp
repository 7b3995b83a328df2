// Takes the sound reply to each call and spoils one value at a time, in each of several ways. Whatever comes of it
// must be a result, never a crash or a failed check; a model paper that is accepted must be safe to recognise with.
#include "foundation/json.h"
#include "ocr/test_paper_discern.h"
#include "service/connected_test.h"
#include "service/wire/sheet_result_format.h"
#include "sheets/sheets.h"

namespace {

using Visitor = std::function<void(const Json::Value&)>;

constexpr Json::ArrayIndex kElementsSpoilt = 2;  // of each array; the rest are alike
constexpr int kRecogniseEvery = 40;              // of the accepted model papers, as recognising is slow

const std::vector<Json::Value> kHostileValues{Json::nullValue,
                                              Json::arrayValue,
                                              Json::objectValue,
                                              true,
                                              -1,
                                              0,
                                              1,
                                              3,
                                              19'000,
                                              INT_MAX,
                                              INT_MIN,
                                              Json::Int64{LLONG_MIN},
                                              1e300,
                                              "",
                                              "\xff%s%n",
                                              "x_2147483647,y_-2147483648,w_2147483647,h_1",
                                              "x_1,y_1,w_1,h_1"};

// Reaches into texts that hold JSON as well.
void forEachSpoilt(const Json::Value& sound, const Visitor& visit) {
    std::ranges::for_each(kHostileValues, visit);
    const auto spoilChild = [&](const auto& key) {
        Json::Value copy = sound;
        forEachSpoilt(sound[key], [&](const Json::Value& child) {
            copy[key] = child;
            visit(copy);
        });
    };
    Json::Value nested;
    if (sound.isObject()) {
        std::ranges::for_each(sound.getMemberNames(), spoilChild);
    } else if (sound.isArray()) {
        for (Json::ArrayIndex i = 0; i < std::min(sound.size(), kElementsSpoilt); ++i)
            spoilChild(i);
    } else if (sound.isString() && lwJsonParse(sound.asString(), nested) && ! nested.empty()) {
        forEachSpoilt(nested, [&](const Json::Value& inner) { visit(lwJsonWrite(inner)); });
    }
}

class HostileReplies : public ServiceTest {
protected:
    void SetUp() override {
        service.addExam({.examCode = L"77", .gradeName = L"七", .subjectName = L"数"});
        service.addAnswerCard(L"77", L"c", sheet.truth);
        service.storeModelPaper(L"77", sheet.truth);
        service.addForm(L"A10", L"一", 3);
    }

    Json::Value replyToLastRequest() const {
        const HttpRequest request = service.received().back().http;
        CurlHttp http;
        http.setOption(CURLOPT_URL,
                       qvFullServiceUrl(service.url(), request.target.substr(strlen(kServiceRoot))).c_str());
        if (request.method == "POST") {
            http.setBody(request.body);
            http.setHeaders({"Content-Type: " + request.headers.at("content-type")});
        }
        std::string text;
        Json::Value reply;
        EXPECT_TRUE(http.perform(text) == CURLE_OK && lwJsonParse(text, reply));
        return reply;
    }

    void withstand(const std::function<QV_TASK_STATE()>& makeCall) {
        ASSERT_EQ(makeCall(), QV_TASK_STATE_SUCCESS) << message;
        const Call call = service.received().back().call;
        forEachSpoilt(replyToLastRequest(), [&](const Json::Value& reply) {
            service.answerWith(call, lwJsonWrite(reply), 1);
            EXPECT_THAT(makeCall(), testing::AnyOf(QV_TASK_STATE_SUCCESS, QV_TASK_STATE_BAD_REPLY,
                                                   QV_TASK_STATE_SERVICE_ERROR, QV_TASK_STATE_NO_ANSWER_CARD));
        });
    }

    void recogniseSome(const QvPaperInfo& model) {
        if (model.pagePos.empty() || accepted++ % kRecogniseEvery != 0)
            return;
        QvPaperInfo paper;
        paper.pages = sheet.truth.pages;
        paper.pagePos = sheet.truth.pagePos;
        qvDiscernPaperInfo(paper, sheet.image, {}, QV_MARKING_MODE_TRACELESS, &model);
        qvSheetResultRequest({}, exam, paper, "U");
    }

    const sheets::Sheet sheet =
        sheets::makeJoined({.printedNumber = L"",
                            .identityDigits = 4,
                            .sections = {{sheets::Kind::ChoiceRows, 1}, {sheets::Kind::Written, 1}}});
    const QvExamInfo exam{.examId = L"id77", .examCode = L"77", .markingMode = QV_MARKING_MODE_TRACELESS};
    int accepted = 0;
};

TEST_F(HostileReplies, ToQueries) {
    Outputs out;
    withstand([&] { return server.getServerTime(out.time, code, message); });
    withstand([&] { return server.checkUpdate(out.version, code, message); });
    withstand([&] { return server.getSchoolInfo(out.text, out.bytes, code, message); });
    withstand([&] { return server.getGradeList(out.grades, code, message); });
    withstand([&] { return server.getSubjectList({.id = "七"}, out.subjects, code, message); });
    withstand([&] { return server.getExamList(out.pageTotal, out.exams, {}, {}, L"", 1, code, message); });
    withstand([&] { return server.getExamInfo(L"77", out.exam, code, message); });
    withstand([&] { return server.getSheetQrCodeInfo(L"c", out.text, out.text, code, message); });
    withstand([&] { return server.getOutlineInfo(L"A10", out.exam, out.paper, out.hasModel, code, message); });
}

TEST_F(HostileReplies, ThatCarryAModelPaper) {
    withstand([&] {
        QvPaperInfo model;
        bool exists = false;
        const QV_TASK_STATE result = server.getExamPageInfo(exam, model, exists, code, message);
        recogniseSome(model);
        return result;
    });
    withstand([&] {
        QvPaperInfo model;
        const QV_TASK_STATE result = server.getSheetInfo(model, exam, L"c", code, message);
        recogniseSome(model);
        return result;
    });
}

}  // namespace
