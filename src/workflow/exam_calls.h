// What an upload sends for an examination. Homework forms and examination papers go to different calls.
#pragma once

#include "workflow/service_call.h"

// Decides where the batch's objects go in the bucket, and returns that prefix. It ends with "/".
std::string qvSetObjectPrefix(const QvExamInfo& exam);

// Puts a file into the bucket under the prefix followed by `name`.
QvCallResult qvPutFile(QvServer& server, int attempts, const std::wstring& path, const std::string& prefix,
                       const std::wstring& name, std::string& url);

// One attempt.
QvCallResult qvSendPaperData(QvServer& server, const QvExamInfo& exam, const QvPaperInfo& paper,
                             const std::string& imageUrl);

QvCallResult qvSendStartNotice(QvServer& server, const QvExamInfo& exam);
QvCallResult qvSendFinishNotice(QvServer& server, QvRepeatRule shouldRepeat, const QvExamInfo& exam);

// Asks whether the service holds the page information of an answer card that was designed on it.
QvCallResult qvAskForStandardPaper(QvServer& server, const QvExamInfo& exam, bool& held);

// Makes sure that the service has a model paper, sending this one if need be. A failure replaces the wait box.
QV_TASK_STATE qvUploadStandardPaper(QvServer& server, const cv::Mat& image, const QvPaperInfo& paper,
                                    const QvExamInfo& exam, const std::string& prefix);

// A failure puts `warning`, followed by the result's text, in place of the wait box.
bool qvSucceeded(const QvCallResult& result, const std::wstring& warning);

inline constexpr wchar_t kStartNoticeFailed[] = L"通知服务端开始上传发生错误，";
inline constexpr wchar_t kStandardQueryFailed[] = L"查询标准试卷信息发生错误，";
inline constexpr wchar_t kStandardUploadFailed[] = L"上传标准试卷信息失败，";
