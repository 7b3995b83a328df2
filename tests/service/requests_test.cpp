// The service is someone else's, so every request is compared with text written by hand.
#include "service/connected_test.h"

namespace {

using testing::EndsWith;
using testing::HasSubstr;
using testing::StartsWith;

// The bodies below are easier to read decoded and with the crop suffix of the image "U" shortened.
std::string readable(const std::string& request) {
    const std::string crop = "U?x-oss-process=image/crop,";
    std::string text = lwPercentDecode(request);
    for (size_t at = text.find(crop); at != std::string::npos; at = text.find(crop))
        text.replace(at, crop.size(), "@");
    return text;
}

class Requests : public ServiceTest {
protected:
    std::string sheetRequest(const QvExamInfo& exam, const QvPaperInfo& paper) {
        EXPECT_EQ(server.uploadPaperInfo(exam, paper, "U", code, message), QV_TASK_STATE_SUCCESS);
        return readable(lastRequest());
    }

    std::string legacyRequest(const QvExamInfo& exam, const QvPaperInfo& paper) {
        EXPECT_EQ(server.uploadStandardInfoLegacy(exam, paper, "U", code, message), QV_TASK_STATE_SUCCESS);
        return readable(lastRequest());
    }
};

TEST_F(Requests, OfQueriesAndNotices) {
    Outputs out;
    const QvExamInfo known{.examId = L"e 1", .examCode = L"卷&%+", .markingMode = QV_MARKING_MODE_TRACELESS};
    const auto expect = [&](QV_TASK_STATE, const std::string& request) { EXPECT_EQ(lastRequest(), request); };

    expect(server.getServerTime(out.time, code, message),
           "POST /dispatcher.do _platform=ocr&dispatcher=10010&mac=00-1A");
    expect(server.checkUpdate(out.version, code, message),
           "GET /upload/get/version/info?version=3.0.9.7&branch=ostrel_shandong");
    expect(server.getSchoolInfo(out.text, out.bytes, code, message),
           "POST /dispatcher.do _platform=ocr&dispatcher=10006&type=4&mac=00-1A");
    expect(server.getGradeList(out.grades, code, message), "GET /upload/get/school/grade/info?mac=00-1A");
    expect(server.getSubjectList({L"七", "g/1", "s~1"}, out.subjects, code, message),
           "GET /upload/get/school/subject/info?gradeId=g%2F1&schoolId=s~1");
    expect(server.getExamList(out.pageTotal, out.exams, {}, {}, L"", 1, code, message),
           R"(POST /upload/list/exam/info {"mac":"00-1A","pageNo":1,"pageSize":15})");
    expect(
        server.getExamList(out.pageTotal, out.exams, {.id = "g"}, {.id = "x", .dicCode = "s"}, L"k&", 2, code, message),
        R"(POST /upload/list/exam/info )"
        R"({"gradeId":"g","keyWord":"k&","mac":"00-1A","pageNo":2,"pageSize":15,"subjectCode":"s"})");
    expect(server.getExamInfo(known.examCode, out.exam, code, message),
           "GET /upload/get/exam_homework/info?mac=00-1A&examHomeworkNo=%E5%8D%B7%26%25%2B");
    expect(server.getExamPageInfo({.examCode = L"77"}, out.paper, out.hasModel, code, message),
           R"(POST /upload/get/exam/page/info {"examCode":"77","mac":"00-1A"})");

    expect(server.getSheetQrCodeInfo(L"q", out.text, out.text, code, message),
           "GET /exam/sheet/get/qrcode?qrCodeMsgId=q");
    expect(server.getSheetExamInfo(L"e", out.exam, code, message), "GET /exam/sheet/get/exam?examId=e&mac=00-1A");
    expect(server.replaceSheet(known, L"c", code, message),
           "POST /exam/sheet/replace/sheet?examId=e%201&examSheetId=c");
    expect(server.getSheetInfo(out.paper, known, L"c", code, message),
           "GET /exam/sheet/get/sheet?examId=e%201&examSheetId=c");

    expect(server.getAssistChapterInfo(L"B1", out.exam, out.paper, out.hasModel, code, message),
           "GET /home/work/upload/assis/verfiy?mac=00-1A&id=B1");
    expect(server.getOutlineInfo(L"A1", out.exam, out.paper, out.hasModel, code, message),
           "GET /home/work/upload/outline/verfiy?mac=00-1A&id=A1");
    expect(server.notifyErrorRegistryFinish(L"a1", code, message),
           "GET /home/work/upload/outline/all/notice?mac=00-1A&id=a1");
    expect(server.notifyErrorRegistryFinish(L"", code, message), "GET /home/work/upload/all/notice?mac=00-1A&id=");

    expect(server.notifyExamUploadStart(known, code, message),
           "POST /dispatcher.do _platform=ocr&dispatcher=10002&type=3&mac=00-1A&examineNo=%E5%8D%B7%26%25%2B");
    expect(server.notifyUploadFinish(known, code, message),
           "POST /dispatcher.do _platform=ocr&dispatcher=10002&type=9&mac=00-1A&examineNo=%E5%8D%B7%26%25%2B");
    expect(server.notifyOcrError(L"77", {"http://b/e/1.jpg", "http://b/e/2.jpg", "http://b/e/3.jpg"}, code, message),
           "POST /dispatcher.do _platform=ocr&dispatcher=10009&type=1&mac=00-1A&examineNo=77&num=3"
           "&ossUrl=http%3A%2F%2Fb%2Fe%2F");
    expect(server.updateOcrErrorRecord("9", code, message),
           "POST /dispatcher.do _platform=ocr&dispatcher=10009&type=3&id=9&downloadSign=1");

    // One handle sent them all, and none inherited the content type of the one before.
    for (const ReceivedCall& call : service.received()) {
        std::map<std::string, std::string> headers = call.http.headers;
        const char* postType =
            call.http.path.ends_with(".do") ? "application/x-www-form-urlencoded" : "application/json";
        EXPECT_EQ(headers["content-type"], call.http.method == "GET" ? "" : postType) << call.http.target;
    }
}

TEST_F(Requests, ThatAMarkingModeLeavesOut) {
    const QvExamInfo form = examIn(QV_MARKING_MODE_ERROR_REGISTRY_FORM);
    EXPECT_THAT(
        (std::array{server.notifyUploadFinish(examIn(QV_MARKING_MODE_TRACED), code, message),
                    server.notifyOcrError(L"77", {}, code, message), server.notifyExamUploadStart(form, code, message),
                    server.uploadStandardPaperInfo(form, {}, "U", code, message)}),
        testing::Each(QV_TASK_STATE_SUCCESS));
    EXPECT_EQ(service.received().size(), 0);
}

TEST_F(Requests, OfASheetForEachIdentity) {
    struct Case {
        QV_STUDENT_ID_TYPE type;
        QvExamInfo exam;
        std::string uploadType;
        std::string identity;
    };
    const QvExamInfo traced = examIn(QV_MARKING_MODE_TRACED);
    const QvExamInfo traceless = examIn(QV_MARKING_MODE_TRACELESS);
    const std::vector<Case> cases{
        {QV_STUDENT_ID_ROOM_SEAT_H, traced, "1",
         "0&classNo=01&classIsDoubt=1&classBase64=@x_400,y_400,w_200,h_40&studNo=02&studIsDoubt=1"
         "&studBase64=@x_400,y_400,w_200,h_40&examNo=&examNoDoubt=0&fullType=2&studentInfoUrl=@x_100,y_100,w_700,h_"
         "640"},
        // A quarter of 42 rounds to 10, the even neighbour.
        {QV_STUDENT_ID_ROOM_SEAT_V, traceless, "4",
         "0&bigNo=03&bigDoubt=2&bigUrl=@x_0,y_60,w_63,h_900/rotate,90&smallNo=04&smallDoubt=2"
         "&smallUrl=@x_0,y_60,w_63,h_900/"
         "rotate,90&examNo=&examNoDoubt=1&fullType=2&studentInfoUrl=@x_0,y_0,w_352,h_900"},
        {QV_STUDENT_ID_QR_CODE, examIn(QV_MARKING_MODE_TRACED, QV_REGION_MODE_UNIFIED), "12",
         "1&qrContent=555&qrCodePath=@x_700,y_20,w_90,h_80/rotate,90&examNo=555&examNoDoubt=0&fullType=1"
         "&studentInfoUrl=@x_400,y_0,w_400,h_400"},
        {QV_STUDENT_ID_REGIONAL_QR_CODE, examIn(QV_MARKING_MODE_TRACELESS, QV_REGION_MODE_UNIFIED), "13",
         "1&qrContent=555&qrCodePath=@x_700,y_20,w_90,h_80/rotate,90&examNo=555&examNoDoubt=0&fullType=3"
         "&studentInfoUrl=@x_400,y_0,w_400,h_400"},
        {QV_STUDENT_ID_BAR_CODE, examIn(QV_MARKING_MODE_TRACED, QV_REGION_MODE_JOINT), "1",
         "1&qrContent=555&qrCodePath=@x_700,y_20,w_90,h_80&examNo=555&examNoDoubt=0&fullType=3"
         "&studentInfoUrl=@x_400,y_0,w_400,h_400"},
        // A set of kinds holding a code bit goes as a code, and so do its surroundings.
        {QV_STUDENT_ID_AUTO, traceless, "4",
         "1&qrContent=555&qrCodePath=@x_700,y_20,w_90,h_80/rotate,90&examNo=555&examNoDoubt=0&fullType=3"
         "&studentInfoUrl=@x_400,y_0,w_400,h_400"},
        {QV_STUDENT_ID_BAR_CODE, traceless, "4",
         "0&bigNo=03&bigDoubt=1&bigUrl=@x_700,y_20,w_90,h_80&smallNo=04&smallDoubt=1&smallUrl=@x_700,y_20,w_90,h_80"
         "&examNo=555&examNoDoubt=0&fullType=0&studentInfoUrl=@x_400,y_0,w_400,h_400"},
        {QV_STUDENT_ID_NUMBER, traceless, "4",
         "0&bigNo=03&bigDoubt=1&bigUrl=@x_350,y_350,w_60,h_70&smallNo=04&smallDoubt=1&smallUrl=@x_350,y_350,w_60,h_70"
         "&examNo=888&examNoDoubt=0&fullType=0&studentInfoUrl=@x_50,y_50,w_660,h_670"},
        {QV_STUDENT_ID_HANDWRITTEN, traceless, "4",
         "0&bigNo=03&bigDoubt=2&bigUrl=@x_1000,y_900,w_80,h_30&smallNo=04&smallDoubt=2&smallUrl=@x_1000,y_900,w_80,h_30"
         "&examNo=?&examNoDoubt=1&fullType=0&studentInfoUrl=@x_800,y_600,w_580,h_400"},
        {QV_STUDENT_ID_NONE, traceless, "4",
         "0&bigNo=03&bigDoubt=2&bigUrl=@x_0,y_0,w_180,h_1100/rotate,90&smallNo=04&smallDoubt=2"
         "&smallUrl=@x_0,y_0,w_180,h_1100/rotate,90&examNo=?&examNoDoubt=1&fullType=0"
         "&studentInfoUrl=@x_0,y_0,w_300,h_300"},
    };
    for (const Case& each : cases) {
        const bool isTraced = each.exam.markingMode == QV_MARKING_MODE_TRACED;
        EXPECT_EQ(sheetRequest(each.exam, twoPagePaper(each.type)),
                  "POST /dispatcher.do _platform=ocr&mac=00-1A&dispatcher=10002&type=" + each.uploadType +
                      "&examineNo=77&picBase64=U&missFlag=0&codeType=" + each.identity +
                      (isTraced ? "&objectiveQuestions=[{}]&subjectiveQuestions=[{}]" : "&data=null"));
    }
}

TEST_F(Requests, OfASheetsQuestionsInEachMarkingMode) {
    QvPaperInfo paper = twoPagePaper(QV_STUDENT_ID_QR_CODE);
    paper.absent.filled = true;
    paper.questions = threeQuestions();
    paper.commentSymbols = {{.type = QV_COMMENT_SYMBOL_TICK, .pos = {1, 1, 9, 9}},
                            {.type = QV_COMMENT_SYMBOL_HALF_TICK, .pos = {100, 200, 31, 41}}};

    const std::string traced = sheetRequest(examIn(QV_MARKING_MODE_TRACED), paper);
    EXPECT_THAT(traced, HasSubstr("&missFlag=1&"));
    EXPECT_THAT(traced, EndsWith(R"(&objectiveQuestions=[{"answer":"A&B","determinacy":0.998046875,"isDoubt":"1",)"
                                 R"("picDetailBase64Str":"@x_10,y_20,w_30,h_40","questionNumber":"1"}])"
                                 R"(&subjectiveQuestions=[{"boxType":"1","determinacy":1.0,"isDoubt":"2",)"
                                 R"("picDetailBase64Str":"@x_1490,y_5,w_10,h_20","questionNumber":"2","score":"0.50"},)"
                                 R"({"boxType":"1","determinacy":0.5,"isDoubt":"2",)"
                                 R"("picDetailBase64Str":"@x_1,y_1,w_2,h_2;@x_3,y_3,w_4,h_4","questionNumber":"3",)"
                                 R"("score":"0.00"}]&errorPositions=[{"h":"41","picUrl":"@x_100,y_200,w_31,h_41",)"
                                 R"("positionX":"115","positionY":"220","w":"31"}])"));
    EXPECT_THAT(sheetRequest(examIn(QV_MARKING_MODE_TRACELESS), paper),
                EndsWith(R"(&data=[{"answer":"A&B","autoNo":"1","determinacy":0.998046875,"isDoubt":"1","no":"1.1",)"
                         R"("pic":"@x_10,y_20,w_30,h_40","type":"1"},)"
                         R"({"answer":"","autoNo":"2","determinacy":0.998046875,"isDoubt":"2","no":"2",)"
                         R"("pic":"@x_1490,y_5,w_10,h_20","type":"1"},)"
                         R"({"answer":"","autoNo":"3","determinacy":0.5,"isDoubt":"2","no":"3",)"
                         R"("pic":"@x_1,y_1,w_2,h_2;@x_3,y_3,w_4,h_4","type":"2"}])"));
}

TEST_F(Requests, CarryAwkwardTextUnchanged) {
    const std::wstring awkward = L"语文 a&b=c%41+\"\\𠮷";
    QvPaperInfo paper = twoPagePaper(QV_STUDENT_ID_QR_CODE);
    paper.studentId.code.text = awkward;
    paper.questions = {{.answer = awkward}};
    server.uploadPaperInfo(examIn(QV_MARKING_MODE_TRACELESS), paper, "http://b/%E5+.jpg", code, message);

    const ReceivedCall sheet = service.sheets().at(0);
    EXPECT_EQ(sheet.field("examNo"), lwWstringToUtf8(awkward));
    EXPECT_EQ(sheet.json("data")[0]["answer"].asString(), lwWstringToUtf8(awkward));
    EXPECT_EQ(sheet.field("picBase64"), "http://b/%E5+.jpg");
}

TEST_F(Requests, OfAHomeworkForm) {
    QvPaperInfo paper = twoPagePaper(QV_STUDENT_ID_ROOM_SEAT_H);
    paper.paperNumber = {.type = QV_PAPER_NUMBER_QR_CODE, .code = {.text = L"B1"}};
    server.uploadErrorRegistryData(paper, "U", code, message);
    EXPECT_EQ(readable(lastRequest()),
              R"(POST /home/work/upload/data {"className":"01","isDoubet":"0","mac":"00-1A",)"
              R"("nameUrl":"@x_400,y_400,w_200,h_40","ossUrl":"U","sectionId":"B1","studentNo":"02"})");

    const QvErrorGridCell blank{.unsure = false};
    const QvErrorGridCell filled{.filled = true, .unsure = false};
    paper.errorGrids = {{.cells = {blank, filled, blank, blank, filled}}, {.cells = {blank, {.unsure = true}}}};
    paper.paperNumber.code.text = L"A1";
    paper.studentId.roomSeatH.seatUnsure = true;
    server.uploadErrorRegistryData(paper, "U", code, message);
    EXPECT_THAT(lastRequest(), StartsWith(R"(POST /home/work/upload/outline/data {"className":"01","isDoubet":"1",)"));
    EXPECT_THAT(lastRequest(),
                EndsWith(R"("uploadDetailVos":[{"isDoubet":"0","lineNum":"1","numString":"2,5","sectionId":"A1"},)"
                         R"({"isDoubet":"1","lineNum":"2","numString":"","sectionId":"A1"}]})"));
}

TEST_F(Requests, OfAModelPaper) {
    QvPaperInfo paper = twoPagePaper(QV_STUDENT_ID_NUMBER);
    paper.locateMethod = QV_LOCATE_BY_MATCHING;
    paper.absent = {QV_FILL_SMEAR_BOX, {50, 60, 20, 10}};
    paper.questions = threeQuestions();
    server.setExamPageInfo(examIn(QV_MARKING_MODE_TRACED), paper, "U", code, message);
    EXPECT_EQ(readable(lastRequest()),
              R"(POST /upload/set/exam/page/info {"examCode":"77","mac":"00-1A","ocrType":1,"pageInfo":[)"
              R"({"height":1100,"keepAspectRatio":2,"picUrl":"@x_0,y_0,w_800,h_1100","width":800},)"
              R"({"height":1000,"keepAspectRatio":1,"picUrl":"@x_800,y_0,w_700,h_1000","width":700}],)"
              R"("picUrl":"U","questionInfo":[{"answer":"A&B","autoNo":1,"halfPoint":1.0,"itemPos":[)"
              R"({"height":6,"text":"A","width":5,"x":11,"y":21},{"height":6,"text":"B","width":5,"x":21,"y":21}],)"
              R"("no":"1.1","pos":[{"height":40,"width":30,"x":10,"y":20}],"score":2.5,"type":1},)"
              R"({"answer":"","autoNo":2,"halfPoint":0.0,"no":"2","pos":[{"height":20,"width":30,"x":1490,"y":5}],)"
              R"("score":10.0,"type":2},{"answer":"","autoNo":3,"halfPoint":0.0,"no":"3","pos":[)"
              R"({"height":2,"width":2,"x":1,"y":1},{"height":4,"width":4,"x":3,"y":3}],"score":0.0,"type":3}],)"
              R"("studentInfo":{"absentInfo":{"pos":{"height":10,"width":20,"x":50,"y":60},"type":2},)"
              R"("isManuallyPosition":1,"itemPos":[[{"height":4,"text":"0","width":3,"x":1,"y":2},)"
              R"({"height":8,"text":"1","width":7,"x":5,"y":6}]],"pos":{"height":70,"width":60,"x":350,"y":350}},)"
              R"("studentType":8})");
}

TEST_F(Requests, OfAModelPaperInTheOlderForm) {
    QvPaperInfo paper = twoPagePaper(QV_STUDENT_ID_ROOM_SEAT_V);
    paper.questions = threeQuestions();
    EXPECT_EQ(legacyRequest(examIn(QV_MARKING_MODE_TRACED), paper),
              "POST /dispatcher.do dispatcher=10002&type=8&_platform=ocr&mac=00-1A&examineNo=77&codeType=0"
              "&bigPosition=x_10,y_100,w_42,h_500&bigRotate=90&smallPosition=x_10,y_100,w_42,h_500&smallRotate=90"
              R"(&iconPath=U&data=[{"ossPosition":"x_10,y_20,w_30,h_40","question":"1","rotateDegree":"0","type":"1"},)"
              R"({"ossPosition":"x_1490,y_5,w_30,h_20","question":"2","rotateDegree":"0","type":"2"},)"
              R"({"ossPosition":"x_1,y_1,w_2,h_2;x_3,y_3,w_4,h_4","question":"3","rotateDegree":"0","type":"2"}])");

    paper.studentId.type = QV_STUDENT_ID_ANY_QR_CODE;
    paper.questions.pop_back();
    EXPECT_EQ(
        legacyRequest(examIn(QV_MARKING_MODE_TRACELESS), paper),
        "POST /dispatcher.do dispatcher=10002&type=5&_platform=ocr&mac=00-1A&examineNo=77&codeType=1"
        "&qrPosition=x_700,y_20,w_90,h_80&qrRotate=90&iconPath=U"
        R"(&data=[{"answer":"A&B","autoNo":"1","choiceType":"2","halfPoint":"1","no":"1.1",)"
        R"("position":"x_10,y_20,w_30,h_40","score":"2.5","type":"1"},{"answer":"","autoNo":"2","choiceType":"1",)"
        R"("halfPoint":"0","no":"2","position":"x_1490,y_5,w_30,h_20","score":"10","type":"2"}])");

    const QvPaperInfo barcode = twoPagePaper(QV_STUDENT_ID_BAR_CODE);
    EXPECT_THAT(legacyRequest(examIn(QV_MARKING_MODE_TRACED), barcode),
                HasSubstr("&codeType=0&bigPosition=x_700,y_20,w_90,h_80&bigRotate=0&"));
    EXPECT_THAT(legacyRequest(examIn(QV_MARKING_MODE_TRACED, QV_REGION_MODE_JOINT), barcode),
                EndsWith("&codeType=1&qrPosition=x_700,y_20,w_90,h_80&qrRotate=0&iconPath=U&data=null"));
}

}  // namespace
