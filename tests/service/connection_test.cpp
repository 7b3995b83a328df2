// The exchange, its failures, the files, offline mode and the pool.
#include <thread>

#include "foundation/timer.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "service/connected_test.h"
#include "service/download.h"
#include "service/retry.h"
#include "service/server_connector_pool.h"
#include "support/captured_log.h"

namespace {

class Connection : public ServiceTest {
protected:
    QV_TASK_STATE notify() { return server.notifyUploadStart({}, code, message); }

    TempFolder folder;
};

TEST(ServiceUrl, HasOneSlashAtMostAndNoneAdded) {
    EXPECT_EQ(qvFullServiceUrl("http://h/m/", "/a"), "http://h/m/a");
    EXPECT_EQ(qvFullServiceUrl("http://h/m", "a"), "http://h/ma");
    EXPECT_EQ(qvFullServiceUrl("http://h/m", "https://o/a"), "https://o/a");
    EXPECT_EQ(qvFullServiceUrl("http://h/m", "HTTP://o"), "http://h/mHTTP://o");
}

TEST_F(Connection, TurnsEachEnvelopeIntoItsResult) {
    const std::wstring notJson = L"JSON无法解析";
    const std::wstring noCode = L"JSON没有code成员";
    const std::vector<std::tuple<std::string, int, int, std::wstring>> cases{
        {R"({"code":0,"msg":"好"})", 1, 0, L"好"},
        {R"({"code":"0","msg":7})", 1, 0, L""},
        {R"({"code":"17","msg":"忙"})", 29, 17, L"忙"},
        {R"({"code":200,"message":"ok"})", 29, 200, L""},
        {"", 28, 0, notJson},
        {std::string(100'000, '['), 28, 0, notJson},
        {"[0]", 28, 0, noCode},
        {R"({"code":null})", 28, 0, noCode},
        {R"({"code":"ERROR"})", 28, 0, noCode},
        {R"({"code":{}})", 28, 0, noCode},
        {R"({"code":4294967296})", 28, 0, noCode},
    };
    for (const auto& [body, result, expectedCode, expectedMessage] : cases) {
        SCOPED_TRACE(body.substr(0, 40));
        service.answerWith(Call::UploadStart, body);
        EXPECT_EQ(notify(), result);
        EXPECT_EQ(std::tie(code, message), std::tie(expectedCode, expectedMessage));
    }

    service.answerWith(Call::ReplaceCard, R"({"code":0,"msg":"a","message":"b"})");
    EXPECT_EQ(server.replaceSheet({}, L"c", code, message), QV_TASK_STATE_SERVICE_ERROR);
    EXPECT_EQ(message, L"b");
}

TEST_F(Connection, IsReusedAndSurvivesEveryFault) {
    notify();
    notify();
    EXPECT_EQ(service.received()[0].http.clientPort, service.received()[1].http.clientPort);

    for (const auto& [fault, result] :
         {std::pair{Fault::Refuse, 28}, {Fault::Html, 28}, {Fault::Drop, 27}, {Fault::DropReply, 27}}) {
        service.fail(Call::UploadStart, fault, 1);
        EXPECT_EQ(notify(), result);
        EXPECT_EQ(notify(), QV_TASK_STATE_SUCCESS);
    }
}

TEST_F(Connection, GivesUpOnAStalledOrAbsentService) {
    const CapturedLog log;
    QvServerConfig config = onlineConfig();
    config.timeout = 1;
    server.setConfig(config);
    service.fail(Call::UploadStart, Fault::Stall, 1);
    const LwTimer timer = LwTimer::started();
    EXPECT_EQ(notify(), QV_TASK_STATE_NETWORK_ERROR);
    EXPECT_EQ(code, CURLE_OPERATION_TIMEDOUT);
    EXPECT_THAT(timer.elapsed(), testing::AllOf(testing::Gt(0.9), testing::Lt(30)));
    EXPECT_TRUE(log.contains(L"错误码 : 28, 错误信息: Timeout was reached URL: " + lwUtf8ToWstring(service.url()) +
                             L"/dispatcher.do 提交数据: _platform=ocr&"));

    config.serviceUrl = "http://" + deadHost();
    server.setConfig(config);
    int64_t time = 0;
    EXPECT_EQ(server.getServerTime(time, code, message), QV_TASK_STATE_NETWORK_ERROR);
    EXPECT_EQ(code, CURLE_COULDNT_CONNECT);
    EXPECT_NEAR(time, qvNowMs(), 60'000);
}

TEST_F(Connection, RepeatsOnlyWhatMayChange) {
    const auto thrice = [&](auto rule) { return retry(3, rule, [&] { return notify(); }); };
    service.fail(Call::UploadStart, Fault::Html, 2);
    EXPECT_EQ(thrice(whileTransient), QV_TASK_STATE_SUCCESS);
    service.fail(Call::UploadStart, Fault::Drop, 3);
    EXPECT_EQ(thrice(whileTransient), QV_TASK_STATE_NETWORK_ERROR);
    service.refuse(Call::UploadStart, 5, L"no", 2);
    EXPECT_EQ(thrice(whileTransient), QV_TASK_STATE_SERVICE_ERROR);
    EXPECT_EQ(thrice(whileFailed), QV_TASK_STATE_SUCCESS);
    EXPECT_EQ(service.count(Call::UploadStart), 2);
}

TEST_F(Connection, StoresAndFetchesFilesWithoutLoggingTheSecret) {
    const CapturedLog log;
    QvServerConfig config = onlineConfig();
    config.verboseLog = true;
    server.setConfig(config);
    const std::wstring image = folder.write(L"a.jpg", "pixels");
    std::string url;
    ASSERT_EQ(server.uploadFile(image, L"yh/卷 1.jpg", url, message), QV_TASK_STATE_SUCCESS);
    EXPECT_EQ(bucket.object("yh/卷 1.jpg"), "pixels");
    EXPECT_EQ(QvServer::downloadFile(url, folder / L"b.jpg", code, message), QV_TASK_STATE_SUCCESS);
    EXPECT_EQ(lwReadFile(folder / L"b.jpg"), "pixels");

    EXPECT_EQ(QvServer::downloadFile(url + "x", folder / L"c.jpg", code, message), QV_TASK_STATE_NETWORK_ERROR);
    EXPECT_EQ(QvServer::downloadFile("file://" + lwWstringToUtf8(image), folder / L"c.jpg", code, message),
              QV_TASK_STATE_NETWORK_ERROR);
    EXPECT_FALSE(lwPathExists(folder / L"c.jpg"));
    EXPECT_EQ(server.uploadFile(folder / L"c.jpg", L"k", url, message), QV_TASK_STATE_FILE_UNREADABLE);

    config.oss.accessKeySecret += "wrong";
    server.setConfig(config);
    EXPECT_EQ(server.uploadFile(image, L"k", url, message), QV_TASK_STATE_STORAGE_ERROR);
    EXPECT_TRUE(message.starts_with(L"SignatureDoesNotMatch, "));
    EXPECT_EQ(url, "");

    notify();
    EXPECT_TRUE(log.contains(L"请求 URL: "));
    EXPECT_FALSE(log.contains(lwUtf8ToWstring(bucket.options().accessKeySecret)));
}

TEST_F(Connection, EndsADownloadThatDeliversNothing) {
    using namespace std::chrono_literals;
    service.fail(Call::File, Fault::Stall);
    const LwTimer timer = LwTimer::started();
    EXPECT_EQ(qvDownload(service.serveFile("f", "x"), folder / L"f", {.timeLimit = 120s, .idleLimit = 1s}),
              CURLE_OPERATION_TIMEDOUT);
    EXPECT_LT(timer.elapsed(), 60);
}

TEST_F(Connection, AnswersOfflineWithoutARequest) {
    QvServerConfig config = onlineConfig();
    config.offlineDebug = true;
    server.setConfig(config);
    const QvExamInfo traceless = examIn(QV_MARKING_MODE_TRACELESS);
    const QvPaperInfo sheet = twoPagePaper(QV_STUDENT_ID_NUMBER);
    QvExamInfo exam;
    QvExamInfo form;
    QvPaperInfo model;
    QvVersionInfo version{QV_UPDATE_MODE_FORCED};
    std::vector<QvGradeInfo> grades(1);
    std::vector<QvSubjectInfo> subjects(1);
    std::vector<QvExamInfo> exams;
    std::wstring school;
    std::string schoolCode;
    std::string url;
    int64_t time = 0;
    int pageTotal = 5;
    bool hasModel = true;

    const std::array results{server.getServerTime(time, code, message),
                             server.checkUpdate(version, code, message),
                             server.getSchoolInfo(school, schoolCode, code, message),
                             server.getGradeList(grades, code, message),
                             server.getSubjectList({}, subjects, code, message),
                             server.getExamList(pageTotal, exams, {}, {}, L"", 1, code, message),
                             server.getExamInfoByExamNumber(L"12", exam, model, hasModel, code, message),
                             server.getOutlineInfo(L"A12", form, model, hasModel, code, message),
                             server.notifyUploadStart(traceless, code, message),
                             server.uploadFile(folder.write(L"a", "x"), L"k", url, message),
                             server.uploadStandardPaperInfo(traceless, sheet, url, code, message),
                             server.uploadPaperInfo(traceless, sheet, url, code, message),
                             server.uploadErrorRegistryData(sheet, url, code, message),
                             server.notifyErrorRegistryFinish(L"A12", code, message),
                             server.notifyOcrError(L"12", {url}, code, message),
                             server.updateOcrErrorRecord("1", code, message),
                             server.notifyUploadFinish(traceless, code, message)};
    EXPECT_THAT(results, testing::Each(QV_TASK_STATE_SUCCESS));
    EXPECT_TRUE(service.received().empty() && bucket.keys().empty() && grades.empty() && subjects.empty());
    EXPECT_THAT(std::tie(code, message, version.updateMode, hasModel), testing::FieldsAre(0, L"", 0, false));
    EXPECT_THAT(std::tie(school, schoolCode), testing::FieldsAre(L"演示学校", "testSchoolCode"));
    EXPECT_THAT(std::tie(pageTotal, exams.at(0).examCode), testing::FieldsAre(5, L"0000001"));
    EXPECT_THAT(std::tie(exam.examCode, exam.examName, exam.markingMode, form.examName),
                testing::FieldsAre(L"12", L"测试考试", QV_MARKING_MODE_TRACED, L"离线测试"));
    EXPECT_TRUE(qvIsHomeworkForm(form));
    EXPECT_THAT(url, testing::EndsWith("/k"));

    server.setConfig({.offlineDebug = true});
    EXPECT_EQ(server.replaceSheet({}, L"c", code, message), QV_TASK_STATE_NETWORK_ERROR);
}

TEST_F(Connection, PoolLendsTheLastOneBackAndIsResizedOnlyWhenIdle) {
    QvServerConnectorPool pool;
    ASSERT_TRUE(pool.resize(2, {.offlineDebug = true}));
    QvServerLease first = pool.acquire();
    QvServerLease second = pool.acquire();
    const QvServer* firstServer = first.get();
    first.reset();
    EXPECT_EQ(pool.acquire().get(), firstServer);

    EXPECT_FALSE(pool.resize(2, onlineConfig()));
    pool.acquire()->notifyUploadStart({}, code, message);
    EXPECT_EQ(service.count(Call::UploadStart), 0);
    second.reset();
    EXPECT_TRUE(pool.resize(1, onlineConfig()));
    pool.acquire()->notifyUploadStart({}, code, message);
    EXPECT_EQ(service.count(Call::UploadStart), 1);
}

TEST_F(Connection, PoolServesMoreThreadsThanItHasConnections) {
    constexpr int kThreads = 8;
    constexpr int kSheetsEach = 50;
    QvServerConnectorPool pool;
    pool.resize(1, onlineConfig());
    const QvServerLease held = pool.acquire();
    std::vector<std::jthread> workers;
    workers.reserve(kThreads);
    for (int worker = 0; worker < kThreads; ++worker) {
        workers.emplace_back([&, worker] {
            int replyCode = 0;
            std::wstring replyMessage;
            for (int i = 0; i < kSheetsEach; ++i) {
                pool.acquire()->uploadPaperInfo(examIn(QV_MARKING_MODE_TRACED), twoPagePaper(QV_STUDENT_ID_NUMBER),
                                                std::to_string(worker * kSheetsEach + i), replyCode, replyMessage);
            }
        });
    }
    workers.clear();
    EXPECT_EQ(service.sheets().size(), kThreads * kSheetsEach);
}

}  // namespace
