// Model papers as the service gives them: stored page information and answer cards, sound and hostile.
#include "service/connected_test.h"
#include "service/wire/answer_card_format.h"
#include "service/wire/identity_area.h"
#include "service/wire/page_info_format.h"
#include "service/wire/rect_text.h"
#include "service/wire/reply.h"

namespace {

using cv::Rect;
using testing::ElementsAre;
using testing::FieldsAre;

Json::Value parsed(const std::string& text) {
    Json::Value json;
    EXPECT_TRUE(lwJsonParse(text, json)) << text;
    return json;
}

QvPaperInfo modelPaper(QV_STUDENT_ID_TYPE identity = QV_STUDENT_ID_NUMBER) {
    QvPaperInfo paper = twoPagePaper(identity);
    paper.locateMethod = QV_LOCATE_BY_MATCHING;
    paper.absent = {QV_FILL_SMEAR_BOX, {50, 60, 20, 10}};
    paper.questions = threeQuestions();
    return paper;
}

Json::Value pageInfoDocument() {
    return parsed(qvSetPageInfoRequest({}, L"77", modelPaper(), "U").body);
}

Json::Value cardDocument() {
    return parsed(R"({
        "pageCoordinateVos": [{"pageCoordinate": "x_0,y_0,w_800,h_1100",
                               "anchorCoordinates": ["x_0,y_0,w_20,h_10", "x_780,y_1090,w_20,h_10"]}],
        "studCoordinate": "x_100,y_100,w_250,h_200", "studCoordinateType": 4, "examNoNum": 10,
        "missingCoordinate": "x_5,y_6,w_7,h_8",
        "examSheetQuestionVos": [
            {"choiceType": 0, "num": 1, "question": "一", "point": "2.5", "halfPoint": 1, "optionCoordinates": [
                {"value": "A", "coordinate": "x_10,y_10,w_20,h_10"}, {"value": "B", "coordinate": "x_40,y_10,w_20,h_10"}]},
            {"choiceType": 2, "num": 2, "pointCoordinate": "x_1,y_2,w_3,h_4",
             "answerCoordinate": "x_1,y_1,w_9,h_9;x_2,y_2,w_9,h_9"}]})");
}

void readPageInfo(Json::Value stored, QvPaperInfo& paper) {
    for (const char* part : {"pageInfo", "studentInfo", "questionInfo"})
        stored[part] = lwJsonWrite(stored[part]);
    Json::Value reply;
    reply["obj"]["isExist"] = "1";
    reply["obj"]["examPageInfoPo"] = stored;
    qvReadPageInfo(reply, paper);
}

template <QV_MARKING_MODE Mode = QV_MARKING_MODE_TRACED>
void readCard(Json::Value card, QvPaperInfo& paper) {
    Json::Value reply;
    reply["result"] = std::move(card);
    qvReadAnswerCard(reply, Mode, paper);
}

using Reader = void (*)(Json::Value, QvPaperInfo&);

// Empty when the document is accepted.
std::wstring refusalOf(Reader read, const Json::Value& document, QvPaperInfo& paper) {
    try {
        read(document, paper);
        return {};
    } catch (const QvBadPayload& fault) {
        EXPECT_TRUE(paper.pagePos.empty()) << "a refused paper must leave nothing behind";
        return fault.message;
    }
}

struct Change {
    const char* path;
    std::string value;
    const wchar_t* refusal;
};

void expectRefusals(Reader read, const Json::Value& sound, const std::vector<Change>& changes) {
    for (const Change& change : changes) {
        Json::Value document = sound;
        Json::Path(change.path).make(document) = parsed(change.value);
        QvPaperInfo paper;
        EXPECT_EQ(refusalOf(read, document, paper), change.refusal) << change.path << " = " << change.value;
    }
}

TEST(RectText, ParsesLenientlyAndCropsToTheBound) {
    EXPECT_THAT(qvParseRectListText("X_5,Y_6,W_7,H_8;w_7,x_5px,q_1,y_;;x_-99999999999;"),
                ElementsAre(Rect(5, 6, 7, 8), Rect(5, 0, 7, 0), Rect(), Rect(INT_MIN, 0, 0, 0)));
    EXPECT_EQ(qvOssCropUrlList("U", {{5, 5, 10, 10}, {20, 0, 3, 3}}, {0, 0, 10, 10}),
              "U?x-oss-process=image/crop,x_5,y_5,w_5,h_5;U?x-oss-process=image/crop,x_20,y_0,w_3,h_3");
}

using PageInfo = ServiceTest;

TEST_F(PageInfo, IsStoredOnceAndComesBackWhole) {
    const QvExamInfo exam = examIn(QV_MARKING_MODE_TRACED);
    QvPaperInfo sent = modelPaper();
    sent.pagePos[1] += cv::Point(5, 5);
    sent.questions.push_back({.type = QV_QUESTION_RIGHT_WRONG, .pos = {{7, 7, 7, 7}}});
    QvPaperInfo paper;
    bool exists = true;
    EXPECT_EQ(server.getExamPageInfo(exam, paper, exists, code, message), QV_TASK_STATE_SUCCESS);
    EXPECT_FALSE(exists);

    EXPECT_EQ(server.uploadStandardPaperInfo(exam, sent, "U", code, message), QV_TASK_STATE_SUCCESS);
    QvPaperInfo edited = sent;
    edited.questions.pop_back();
    EXPECT_EQ(server.uploadStandardPaperInfo(exam, edited, "U", code, message), QV_TASK_STATE_ALREADY_EXISTS);
    EXPECT_EQ(server.uploadStandardPaperInfo(exam, sent, "V", code, message), QV_TASK_STATE_ALREADY_EXISTS);
    EXPECT_EQ(service.count(Call::LegacyModel), 1);

    ASSERT_EQ(server.getExamPageInfo(exam, paper, exists, code, message), QV_TASK_STATE_SUCCESS);
    EXPECT_THAT(std::tie(exists, paper.locateMethod, paper.pages.at(1).kind, paper.absent.kind, paper.absent.pos),
                FieldsAre(true, QV_LOCATE_BY_MATCHING, 1, QV_FILL_SMEAR_BOX, sent.absent.pos));
    EXPECT_THAT(paper.pagePos, ElementsAre(Rect(0, 0, 800, 1100), Rect(800, 0, 700, 1000)));
    EXPECT_EQ(paper.pageUrls.at(1), "U?x-oss-process=image/crop,x_805,y_5,w_700,h_1000");
    const auto stored = [](const QvQuestionInfo& q) {
        return std::tie(q.type, q.pos, q.itemPos, q.itemText, q.answer, q.autoNo, q.questionNo, q.fullScore,
                        q.halfPoint);
    };
    ASSERT_EQ(paper.questions.size(), sent.questions.size());
    for (size_t i = 0; i < sent.questions.size(); ++i) {
        EXPECT_EQ(stored(paper.questions[i]), stored(sent.questions[i]));
        EXPECT_FALSE(paper.questions[i].unsure || paper.questions[i].locationDoubt);
    }
}

TEST_F(PageInfo, KeepsEachKindOfIdentity) {
    for (const auto& [type, text] : {std::pair{0x01, L"99 99"},
                                     {0x02, L"99 99"},
                                     {0x04, L"9999"},
                                     {0x08, L""},
                                     {0x10, L"9999"},
                                     {0x14, L"9999"},
                                     {0x20, L""},
                                     {0x40, L"9999"}}) {
        const QvPaperInfo sent = modelPaper(static_cast<QV_STUDENT_ID_TYPE>(type));
        QvPaperInfo paper;
        readPageInfo(parsed(qvSetPageInfoRequest({}, L"77", sent, "U").body), paper);
        EXPECT_THAT(std::tuple(paper.studentId.type, qvIdentityArea(paper.studentId), qvStudentIdText(paper.studentId)),
                    FieldsAre(type, qvIdentityArea(sent.studentId), text));
        EXPECT_EQ(paper.studentId.number.itemPos == sent.studentId.number.itemPos, type == QV_STUDENT_ID_NUMBER);
        EXPECT_EQ(paper.studentId.handwritten.itemPos == sent.studentId.handwritten.itemPos,
                  type == QV_STUDENT_ID_HANDWRITTEN);
    }
}

TEST_F(PageInfo, IsRefusedWhenTheEngineCouldNotUseIt) {
    expectRefusals(readPageInfo, pageInfoDocument(),
                   {
                       {"pageInfo", "null", L"页面信息为空或不正确"},
                       {"pageInfo", "[]", L"页面数量0，太多或太少"},
                       {"pageInfo[2]", R"({"width":9,"height":9})", L"页面数量3，太多或太少"},
                       {"pageInfo[1].width", "0", L"第1页的页面大小不正确"},
                       {"pageInfo[0].height", "2000000000", L"第0页的页面大小不正确"},
                       {"pageInfo[0]", R"({"width":9000,"height":9000})", L"第0页的页面大小不正确"},
                       {"studentInfo", "[]", L"学生身份信息不存在或不正确"},
                       {"studentInfo.itemPos[1]", "7", L"学生身份信息子项不正确"},
                       {"studentInfo.itemPos", "null", L"填涂学生考号位置信息不正确"},
                       {"studentInfo.itemPos[1]", "[{}]", L"填涂学生考号位置信息不正确"},
                       {"questionInfo", "null", L"题目信息为空或不正确"},
                       {"questionInfo[2].pos", "[]", L"第3题 位置为空或不正确"},
                       {"questionInfo[0].pos[1]", "{}", L"第1题 位置为空或不正确"},
                       {"questionInfo[2].type", "7", L"第3题 位置为空或不正确"},
                       {"questionInfo[0].itemPos[0].x", "2147483647", L"第1题 位置为空或不正确"},
                       {"questionInfo[1].type", "-1", L""},
                   });
}

// A JSON array of `count` elements, all like `element` but the first.
std::string arrayOf(int count, const std::string& first, const std::string& element) {
    std::string array = "[" + first;
    for (int i = 1; i < count; ++i)
        array += "," + element;
    return array + "]";
}

// A count beyond what a paper holds is refused before any element is read, even when the first one is wrong too.
TEST_F(PageInfo, IsRefusedWhenItHoldsMoreThanAPaperCan) {
    const std::string page = R"({"width":9,"height":9})";
    const std::string rect = R"({"x":1,"y":1,"width":2,"height":2})";
    const std::string question = R"({"pos":[)" + rect + "]}";
    const std::string cells = arrayOf(2, rect, rect);
    expectRefusals(readPageInfo, pageInfoDocument(),
                   {
                       {"pageInfo", arrayOf(7, R"({"width":9,"height":2000000000})", page), L"页面数量7，太多或太少"},
                       {"questionInfo", arrayOf(2001, R"({"pos":[]})", question), L"题目数量2001，太多"},
                       {"questionInfo[2].pos", arrayOf(101, rect, rect), L"第3题 位置为空或不正确"},
                       {"questionInfo[0].itemPos", arrayOf(101, rect, rect), L"第1题 位置为空或不正确"},
                       {"studentInfo.itemPos", arrayOf(33, cells, cells), L"学生身份信息子项不正确"},
                       {"studentInfo.itemPos[0]", arrayOf(101, rect, rect), L"学生身份信息子项不正确"},
                   });
}

TEST(AnswerCard, BecomesAModelPaper) {
    QvPaperInfo paper;
    readCard(cardDocument(), paper);
    EXPECT_THAT(std::tie(paper.dpi, paper.unlocated, paper.layout, paper.absent.kind, paper.absent.pos),
                FieldsAre(100, false, QV_PAGE_LAYOUT_SINGLE, QV_FILL_SMEAR_BOX, Rect(5, 6, 7, 8)));
    const QvPageLocation& page = paper.pages.at(0);
    EXPECT_THAT(std::tie(page.kind, page.position.center), FieldsAre(1, cv::Point2f(400, 550)));
    EXPECT_EQ(page.marks.at(0).contour, (std::vector<cv::Point>{{0, 10}, {0, 0}, {20, 0}, {20, 10}}));

    const QvStudentNumberInfo& number = paper.studentId.number;
    EXPECT_EQ(number.number, L"9999999999");
    EXPECT_EQ(number.itemPos.at(0).at(0), Rect(104, 149, 18, 9));
    EXPECT_THAT(
        std::tie(number.itemPos.at(9).at(9), number.itemText[9][9], number.itemProb[9][9], number.itemProb[9][8]),
        FieldsAre(Rect(329, 288, 18, 9), L"9", 1, 0));

    const QvQuestionInfo& choice = paper.questions.at(0);
    EXPECT_THAT(std::tie(choice.type, choice.pos.at(0), choice.itemText.at(1), choice.questionNo, choice.fullScore),
                FieldsAre(QV_QUESTION_MULTIPLE_CHOICE, Rect(-21, 9, 82, 12), L"B", L"一", 2.5));
    EXPECT_THAT(std::tie(paper.questions.at(1).type, paper.questions[1].pos),
                FieldsAre(QV_QUESTION_SCORE_BOX, ElementsAre(Rect(1, 2, 3, 4))));
    readCard<QV_MARKING_MODE_TRACELESS>(cardDocument(), paper);
    EXPECT_THAT(std::tie(paper.questions.at(1).type, paper.questions[1].pos),
                FieldsAre(QV_QUESTION_SUBJECTIVE, testing::SizeIs(2)));

    for (const auto& [kind, type] : {std::pair{1, 0x02}, {2, 0x14}, {3, 0x02}, {5, 0x14}, {6, 0x40}, {7, 0}}) {
        Json::Value card = cardDocument();
        card["studCoordinate"] = "x_0,y_0,w_80,h_900";
        card["studCoordinateType"] = kind;
        readCard(card, paper);
        EXPECT_EQ(paper.studentId.type, type);
    }
}

TEST(AnswerCard, IsRefusedWhenItsLayoutIsWrong) {
    expectRefusals(readCard<>, cardDocument(),
                   {
                       {"", "[]", L"result为空或非object"},
                       {"pageCoordinateVos[6]", "{}", L"页面数量7，太多或太少"},
                       {"pageCoordinateVos[0].anchorCoordinates", R"([""])", L"第0页的定位符数量1，太多或太少"},
                       {"pageCoordinateVos[0].pageCoordinate", R"("w_800,h_599")", L"第0页的页面大小不正确"},
                       {"pageCoordinateVos[0].pageCoordinate", R"("w_2000000000,h_1100")", L"第0页的页面大小不正确"},
                       {"pageCoordinateVos[0].pageCoordinate", R"("x_-1,w_801,h_1100")", L"第0页的页面大小不正确"},
                       {"pageCoordinateVos[0].pageCoordinate", R"("w_799,h_1100")", L"第0页的第1个定位符坐标不正确"},
                       {"studCoordinate", R"("x_700,w_250,h_200")", L"学生信息的位置超出范围"},
                       {"studCoordinate", R"("w_441,h_200")", L"学生信息的位置不正确"},
                       {"studCoordinate", R"("w_440,h_320")", L""},
                       {"studCoordinateType", "1", L"学生信息的位置不正确"},
                       {"examNoNum", "21", L"填涂学生考号的长度21不正确"},
                       {"missingCoordinate", R"("x_900,w_1,h_1")", L"缺考信息的位置超出范围"},
                       {"missingCoordinate", R"("x_900,w_0,h_1")", L""},
                       {"examSheetQuestionVos", "[]", L"题目为空或json数据错误"},
                       {"examSheetQuestionVos[0].optionCoordinates", "[{}]", L"第1题 选择题选项数量错误"},
                       {"examSheetQuestionVos[0].optionCoordinates[2]", "{}", L"第1题 选择题选项位置错误"},
                       {"examSheetQuestionVos[1].pointCoordinate", R"("w_1,h_1;w_1,h_1")", L"第2题 评分框位置错误"},
                       {"examSheetQuestionVos[1].choiceType", "3", L"第2题 未知题目类型"},
                   });
    expectRefusals(readCard<QV_MARKING_MODE_TRACELESS>, cardDocument(),
                   {
                       {"examSheetQuestionVos[1].answerCoordinate", "null", L"第2题 主观题位置为空"},
                       {"examSheetQuestionVos[1].answerCoordinate", R"("w_1,h_1;w_801,h_1")", L"第2题 主观题位置错误"},
                   });
}

}  // namespace
