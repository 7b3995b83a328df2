// What the replies become, and which calls a paper number leads to.
#include "foundation/format.h"
#include "foundation/time.h"
#include "service/connected_test.h"

namespace {

using testing::ElementsAre;
using testing::FieldsAre;

class Lookup : public ServiceTest {
protected:
    void reply(Call call, const std::string& payload) {
        service.answerWith(call, R"({"code":0,"obj":)" + payload + "}");
    }

    QV_TASK_STATE lookUp(const std::wstring& text, QV_PAPER_NUMBER_TYPE type = QV_PAPER_NUMBER_QR_CODE) {
        hasModel = false;
        paper = {};
        const QvPaperNumberInfo number{type, {.number = text}, {.text = text}};
        return server.getExamInfoByPaperNumber(number, exam, paper, hasModel, code, message);
    }

    QvExamInfo exam;
    QvPaperInfo paper;
    bool hasModel = false;
};

TEST_F(Lookup, ReadsAnExamination) {
    exam = {.sectionId = L"old", .schoolCode = "S"};
    reply(Call::Exam, R"({"examId":5,"examCode":"other","examName":"期中","isTwo":1,"gradeName":"七","subject":"数",
        "userName":"王","uploadNum":"12","createTime":1700000000000,"isHen":1,"isMore":7,"unifiedUpload":3,
        "platformType":9,"studentIdType":4,"importType":3,"examSheetId":"c"})");
    ASSERT_EQ(server.getExamInfo(L"77", exam, code, message), QV_TASK_STATE_SUCCESS);
    EXPECT_THAT(
        std::tie(exam.examId, exam.examCode, exam.examName, exam.sectionId, exam.gradeName, exam.subjectName,
                 exam.userName, exam.createTime, exam.schoolCode, exam.examSheetId),
        FieldsAre(L"5", L"77", L"期中(二卷)", L"", L"七", L"数", L"王", qvMsToDateTimeText(1700000000000), "S", L"c"));
    EXPECT_THAT(std::tie(exam.uploadNum, exam.markingMode, exam.regionMode, exam.schoolUpload, exam.studentIdType,
                         exam.platformType, exam.importType),
                FieldsAre(12, QV_MARKING_MODE_TRACED, QV_REGION_MODE_UNIFIED, 0, 4, 1, 3));

    for (const auto& [payload, mode, region] : {std::tuple{"{}", 3, 0}, {R"({"isHen":5,"isMore":1})", 4, 1}}) {
        reply(Call::Exam, payload);
        server.getExamInfo(L"77", exam, code, message);
        EXPECT_THAT(std::tie(exam.markingMode, exam.regionMode, exam.schoolUpload), FieldsAre(mode, region, 1));
    }
    reply(Call::Exam, "[]");
    EXPECT_EQ(server.getExamInfo(L"77", exam, code, message), QV_TASK_STATE_BAD_REPLY);
    EXPECT_EQ(message, L"json不存在obj字段或obj字段不正确");
}

TEST_F(Lookup, ReadsTheLists) {
    std::vector<QvGradeInfo> grades;
    reply(Call::Grades, R"({"gradeDtoList":[{"id":1,"gradeName":"七","schoolId":"s"},{}]})");
    server.getGradeList(grades, code, message);
    EXPECT_THAT(grades, ElementsAre(FieldsAre(L"七", "1", "s"), FieldsAre(L"", "", "")));
    reply(Call::Grades, R"({"gradeDtoList":"x"})");
    EXPECT_EQ(server.getGradeList(grades, code, message), QV_TASK_STATE_BAD_REPLY);
    EXPECT_EQ(message, L"json的obj.gradeDtoList字段不正确");

    std::vector<QvSubjectInfo> subjects;
    reply(Call::Subjects, R"({"subjectDtoList":[{"id":"i","dicCode":"c","dicName":"数"}]})");
    server.getSubjectList({}, subjects, code, message);
    EXPECT_THAT(subjects, ElementsAre(FieldsAre(L"数", "i", "c")));

    std::vector<QvExamInfo> exams;
    int pages = 0;
    reply(Call::ExamList, R"({"pageTotal":3,"examVos":[{"examCode":"7","subjectName":"数","disSucNum":4,"isHen":1}]})");
    server.getExamList(pages, exams, {}, {}, L"", 1, code, message);
    EXPECT_THAT(std::tie(pages, exams.at(0).examCode, exams[0].subjectName, exams[0].uploadNum, exams[0].markingMode),
                FieldsAre(3, L"7", L"数", 4, QV_MARKING_MODE_UNSET));
    reply(Call::ExamList, R"({"pageTotal":3})");
    EXPECT_EQ(server.getExamList(pages, exams, {}, {}, L"", 1, code, message), QV_TASK_STATE_SUCCESS);
    EXPECT_TRUE(pages == 0 && exams.empty());
}

TEST_F(Lookup, ReadsTheSchoolAndTheTime) {
    std::wstring name;
    std::string schoolCode = "kept";
    reply(Call::School, R"({"schoolName":"一中"})");
    server.getSchoolInfo(name, schoolCode, code, message);
    EXPECT_THAT(std::tie(name, schoolCode), FieldsAre(L"一中", "kept"));

    int64_t time = 0;
    reply(Call::Time, R"({"sysTime":"1700000000123"})");
    server.getServerTime(time, code, message);
    EXPECT_EQ(time, 1700000000123);
    reply(Call::Time, "{}");
    EXPECT_EQ(server.getServerTime(time, code, message), QV_TASK_STATE_BAD_REPLY) << "or the clock goes back to 1970";
}

TEST_F(Lookup, OffersOnlyANewerVersion) {
    const std::vector<std::tuple<const char*, int, int, int>> cases{
        {"3.0.10", 1, 0, 1},  {"3.1", 1, 1, 2},   {"3.0.9.7.1", 1, 2, 1}, {"4", 0, 1, 0},
        {"3.0.9.7", 1, 1, 0}, {"3.0.9", 1, 1, 0}, {"3.0.9.7.0", 1, 1, 0}, {"", 1, 1, 0}};
    for (const auto& [version, isNew, useStatus, mode] : cases) {
        reply(Call::Version, qvFormatString(R"({"isNewVersion":%d,"VersionControlVo":{"useStatus":%d,"version":"%s",
            "content":"新","versionUrl":"u"}})",
                                            isNew, useStatus, version));
        QvVersionInfo info;
        server.checkUpdate(info, code, message);
        EXPECT_THAT(info, FieldsAre(mode, "u", lwUtf8ToWstring(version), L"新"));
    }
}

TEST(VersionNumbers, StartOneAtEveryPoint) {
    const std::vector<std::pair<std::wstring, std::vector<int>>> cases{
        {L"3.0.10", {3, 0, 10}}, {L"", {}}, {L".", {0, 0}}, {L"3.0.", {3, 0, 0}}, {L" 7b..-2", {7, 0, -2}}};
    for (const auto& [text, numbers] : cases)
        EXPECT_EQ(qvVersionNumbers(text), numbers) << text;
}

TEST_F(Lookup, TellsTheKindsOfPaperNumberApart) {
    const std::vector<std::pair<std::wstring, std::string>> cases{
        {L"EXAM12", "examHomeworkNo=12"},
        {L"eaxm1", "examHomeworkNo=1"},
        {L"EXAM", "qrCodeMsgId=AM"},
        {L"Exam123", "qrCodeMsgId=am123"},
        {L"a1024", "outline/verfiy?mac=00-1A&id=a1024"},
        {L"B1024", "assis/verfiy?mac=00-1A&id=B1024"},
        {L"A1", "assis/verfiy?mac=00-1A&id=A1"},
        {L"E1", "assis/verfiy?mac=00-1A&id=E1"},
    };
    for (const auto& [text, request] : cases) {
        EXPECT_EQ(lookUp(text), QV_TASK_STATE_SERVICE_ERROR);
        EXPECT_THAT(lastRequest(), testing::EndsWith(request));
    }
    lookUp(L"EXAM12", QV_PAPER_NUMBER_PRINTED);
    EXPECT_THAT(lastRequest(), testing::EndsWith("examHomeworkNo=EXAM12"));
}

TEST_F(Lookup, FindsAHomeworkForm) {
    for (const auto& [id, sectionId] : {std::pair{L"A10", L"A10"}, {L"B10", L""}}) {
        service.addForm(id, L"第一章", 6);
        ASSERT_EQ(lookUp(id), QV_TASK_STATE_SUCCESS);
        EXPECT_THAT(std::tie(exam.examCode, exam.examName, exam.sectionId, exam.markingMode, paper.paperCode, hasModel),
                    FieldsAre(id, L"第一章", sectionId, QV_MARKING_MODE_ERROR_REGISTRY_FORM, sectionId, true));
        EXPECT_EQ(paper.errorGrids.size(), 6);
        EXPECT_EQ(qvPaperNumberText(paper.paperNumber), id);
    }
    for (const int rows : {-1, INT_MAX}) {
        service.addForm(L"A10", L"", rows);
        EXPECT_EQ(lookUp(L"A10"), QV_TASK_STATE_BAD_REPLY);
    }
}

TEST_F(Lookup, SwitchesAnExaminationToTheCardThatWasPrinted) {
    service.addExam({.examCode = L"77", .examName = L"期中", .importType = QV_IMPORT_TYPE_ANSWER_CARD});
    EXPECT_EQ(lookUp(L"EXAM77"), QV_TASK_STATE_NO_ANSWER_CARD);
    EXPECT_FALSE(hasModel);

    QvPaperInfo layout = twoPagePaper(QV_STUDENT_ID_QR_CODE);
    layout.questions = {threeQuestions()[0]};
    service.addAnswerCard(L"77", L"old", layout);
    layout.questions.push_back(layout.questions[0]);
    service.addAnswerCard(L"77", L"new", layout);

    for (const auto& [text, questions, replacements] :
         {std::tuple{L"E-new", 2, 0}, {L"EXAM77", 2, 0}, {L"E-old", 1, 1}, {L"EXAM77", 1, 1}}) {
        ASSERT_EQ(lookUp(text), QV_TASK_STATE_SUCCESS);
        EXPECT_EQ(paper.questions.size(), questions);
        EXPECT_EQ(service.count(Call::ReplaceCard), replacements);
        EXPECT_THAT(std::tie(paper.examName, paper.paperCode, hasModel), FieldsAre(L"期中", L"77", true));
    }
    service.refuse(Call::ReplaceCard, 9, L"已开始阅卷");
    EXPECT_EQ(lookUp(L"E-new"), QV_TASK_STATE_SERVICE_ERROR);
    EXPECT_TRUE(paper.questions.empty());
}

}  // namespace
