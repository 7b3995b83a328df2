// A call of the marking service with its retries, and the outcome as one value:
//     qvCall(*server, whileTransient, &QvServer::getGradeList, grades)
#pragma once

#include <string>

#include "service/retry.h"
#include "service/server_connector_pool.h"

constexpr int kCallAttempts = 3;

struct QvCallResult {
    QV_TASK_STATE state = QV_TASK_STATE_SUCCESS;
    int code = 0;
    std::wstring message;

    [[nodiscard]] bool ok() const { return state == QV_TASK_STATE_SUCCESS; }
    // The service answered, if only to refuse.
    [[nodiscard]] bool connected() const { return ! whileTransient(state); }
    [[nodiscard]] std::wstring text() const { return qvTaskStateText(state, code, message); }
};

using QvRepeatRule = bool (*)(QV_TASK_STATE);

template <typename Method, typename... Args>
QvCallResult qvCallOnce(QvServer& server, Method method, Args&&... args) {
    QvCallResult result;
    result.state = (server.*method)(std::forward<Args>(args)..., result.code, result.message);
    return result;
}

template <int Attempts = kCallAttempts, typename Method, typename... Args>
QvCallResult qvCall(QvServer& server, QvRepeatRule shouldRepeat, Method method, Args&&... args) {
    return retry(
        Attempts, [&](const QvCallResult& result) { return shouldRepeat(result.state); },
        [&] { return qvCallOnce(server, method, args...); });
}
