#include "paper/task_state.h"

#include <algorithm>

#include "foundation/format.h"

namespace {

enum class Shows { Nothing, Detail, NumberAndDetail };

struct StateText {
    QV_TASK_STATE state;
    const wchar_t* text;
    Shows shows = Shows::Nothing;
};

constexpr StateText kStateTexts[] = {
    {QV_TASK_STATE_WAITING, L"等待处理"},
    {QV_TASK_STATE_SUCCESS, L"处理成功"},
    {QV_TASK_STATE_PROCESSING, L"正在处理"},
    {QV_TASK_STATE_CANCELLED, L"任务已取消"},
    {QV_TASK_STATE_FILE_UNREADABLE, L"文件无法读取"},
    {QV_TASK_STATE_FILE_UNWRITABLE, L"文件无法写入"},
    {QV_TASK_STATE_FRONT_UNKNOWN, L"无法判断正反面"},
    {QV_TASK_STATE_PAGE_NOT_FOUND, L"无法识别页面"},
    {QV_TASK_STATE_PAGE_COUNT_DIFFERS, L"试卷页面数量不符"},
    {QV_TASK_STATE_PAGE_SIZE_DIFFERS, L"试卷页面大小不符"},
    {QV_TASK_STATE_PAGE_ASPECT_DIFFERS, L"试卷页面宽高比不符"},
    {QV_TASK_STATE_PAGE_SCALES_DIFFER, L"试卷各页面缩放比不符"},
    {QV_TASK_STATE_PAPER_NUMBER_UNREAD, L"无法识别试卷编号"},
    {QV_TASK_STATE_QUESTION_OUTSIDE, L"题目位置超出范围"},
    {QV_TASK_STATE_CHOICE_COUNT_DIFFERS, L"选择题数量不符"},
    {QV_TASK_STATE_CHOICE_POSITION_DIFFERS, L"选择题位置不符"},
    {QV_TASK_STATE_SUBJECTIVE_COUNT_DIFFERS, L"主观题数量不符"},
    {QV_TASK_STATE_SUBJECTIVE_POSITION_DIFFERS, L"主观题位置不符"},
    {QV_TASK_STATE_ERROR_GRID_COUNT_DIFFERS, L"错题登记表数量不符"},
    {QV_TASK_STATE_PAPER_NUMBER_DIFFERS, L"试卷编号不一致"},
    {QV_TASK_STATE_STUDENT_ID_UNREAD, L"无法识别学生身份信息"},
    {QV_TASK_STATE_TOO_MANY_DOUBTS, L"题目定位疑问项过多"},
    {QV_TASK_STATE_EXAM_LOOKUP_FAILED, L"查询试卷信息出错，", Shows::Detail},
    {QV_TASK_STATE_ALREADY_EXISTS, L"数据已存在，不允许重复操作"},
    {QV_TASK_STATE_RECOGNITION_ERROR, L"识别错误"},
    {QV_TASK_STATE_STORAGE_ERROR, L"网络错误，请点击右上角Tarnel进行网络诊断！", Shows::Detail},
    {QV_TASK_STATE_NETWORK_ERROR, L"网络错误，错误码:%d, %s", Shows::NumberAndDetail},
    {QV_TASK_STATE_BAD_REPLY, L"网络数据错误，请联系管理员！", Shows::Detail},
    {QV_TASK_STATE_SERVICE_ERROR, L"服务端错误，错误码:%d, %s", Shows::NumberAndDetail},
    {QV_TASK_STATE_CLOCK_WRONG, L"系统时间错误"},
    {QV_TASK_STATE_NO_ANSWER_CARD, L"题卡信息不匹配，当前考试尚未制卡！"},
    {QV_TASK_STATE_EXAM_MISSING, L"考试不存在或被删除"},
};

// Checked here, as the call that formats them cannot check a text it picks at run time.
static_assert(std::ranges::all_of(kStateTexts, [](const StateText& row) {
    return row.shows != Shows::NumberAndDetail || qvFormatFits<wchar_t, int, std::wstring>(row.text);
}));

}  // namespace

std::wstring qvTaskStateText(QV_TASK_STATE state, int number, const std::wstring& detail) {
    for (const StateText& row : kStateTexts) {
        if (row.state != state)
            continue;
        if (row.shows == Shows::NumberAndDetail)
            return qvFormatWstring(qvRuntimeFormat(row.text), number, detail);
        return row.shows == Shows::Detail ? row.text + detail : row.text;
    }
    return L"未知错误";
}
