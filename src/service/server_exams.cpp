// The calls of start-up and of the examination list.
#include "foundation/json.h"
#include "foundation/log.h"
#include "foundation/text.h"
#include "foundation/time.h"
#include "service/server.h"
#include "service/wire/exam_format.h"
#include "service/wire/reply.h"
#include "service/wire/version_format.h"

QV_TASK_STATE QvServer::getServerTime(int64_t& milliseconds, int& code, std::wstring& message) {
    qvLog(L"查询服务端时刻");
    if (config.offlineDebug) {
        milliseconds = qvNowMs();
        return succeedWithoutRequest(code, message);
    }
    const QV_TASK_STATE result = jsonRequest(qvServerTimeRequest(station()), code, message, [&](const auto& reply) {
        milliseconds = lwJsonGetInt64(reply, "obj.sysTime");
        // The caller sets this computer's clock from it.
        qvRequirePayload(milliseconds > 0, L"json的obj.sysTime字段不正确");
    });
    if (result != QV_TASK_STATE_SUCCESS)
        milliseconds = qvNowMs();
    return result;
}

QV_TASK_STATE QvServer::checkUpdate(QvVersionInfo& info, int& code, std::wstring& message) {
    const QvRequest request = qvVersionRequest();
    qvLog(L"检查更新" + lwUtf8ToWstring(request.url));
    info = {};
    if (config.offlineDebug) {
        qvLog(L"离线模式，或运营内部版本不更新");
        return succeedWithoutRequest(code, message);
    }
    return jsonRequest(request, code, message, [&](const auto& reply) { info = qvReadVersionInfo(reply); });
}

QV_TASK_STATE QvServer::getSchoolInfo(std::wstring& schoolName, std::string& schoolCode, int& code,
                                      std::wstring& message) {
    qvLog(L"获取学校信息");
    if (config.offlineDebug) {
        schoolName = L"演示学校";
        schoolCode = "testSchoolCode";
        return succeedWithoutRequest(code, message);
    }
    return jsonRequest(qvSchoolInfoRequest(station()), code, message, [&](const auto& reply) {
        schoolName = qvJsonWstring(reply, "obj.schoolName");
        schoolCode = lwJsonGetString(reply, "obj.schoolCode", schoolCode);
    });
}

QV_TASK_STATE QvServer::getGradeList(std::vector<QvGradeInfo>& grades, int& code, std::wstring& message) {
    qvLog(L"查询年级信息");
    if (config.offlineDebug) {
        grades.clear();
        return succeedWithoutRequest(code, message);
    }
    return jsonRequest(qvGradeListRequest(station()), code, message,
                       [&](const auto& reply) { grades = qvReadGradeList(reply); });
}

QV_TASK_STATE QvServer::getSubjectList(const QvGradeInfo& grade, std::vector<QvSubjectInfo>& subjects, int& code,
                                       std::wstring& message) {
    qvLog(L"查询学科信息");
    if (config.offlineDebug) {
        subjects.clear();
        return succeedWithoutRequest(code, message);
    }
    return jsonRequest(qvSubjectListRequest(grade), code, message,
                       [&](const auto& reply) { subjects = qvReadSubjectList(reply); });
}

QV_TASK_STATE QvServer::getExamList(int& pageTotal, std::vector<QvExamInfo>& exams, const QvGradeInfo& grade,
                                    const QvSubjectInfo& subject, const std::wstring& keyword, int pageNo, int& code,
                                    std::wstring& message) {
    qvLog(L"查询考试列表");
    const QvRequest request = qvExamListRequest(station(), grade, subject, keyword, pageNo);
    logBody(L"提交数据: ", request.body);
    if (config.offlineDebug) {
        exams.assign(1, {});
        exams[0].examCode = L"0000001";
        exams[0].examName = L"离线测试考试";
        return succeedWithoutRequest(code, message);
    }
    return jsonRequest(request, code, message, [&](const auto& reply) { exams = qvReadExamList(reply, pageTotal); });
}

QV_TASK_STATE QvServer::getExamInfo(const std::wstring& examCode, QvExamInfo& exam, int& code, std::wstring& message) {
    qvLog(L"查询考试信息 " + examCode);
    if (config.offlineDebug) {
        exam.examCode = examCode;
        exam.markingMode = QV_MARKING_MODE_TRACED;
        exam.examName = L"测试考试";
        return succeedWithoutRequest(code, message);
    }
    const std::wstring asked = examCode;  // which may be exam.examCode itself
    const QV_TASK_STATE result =
        jsonRequest(qvExamInfoRequest(station(), asked), code, message, [&](const auto& reply) {
            qvReadExamInfo(qvCommonPayload(reply), exam);
            exam.examCode = asked;
        });
    if (result == QV_TASK_STATE_SUCCESS && exam.importType == QV_IMPORT_TYPE_ANSWER_CARD && exam.examSheetId.empty())
        return QV_TASK_STATE_NO_ANSWER_CARD;
    return result;
}
