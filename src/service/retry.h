// A connection never repeats a call; its callers do, at once and a fixed number of times:
//     retry(3, whileTransient, [&] { return server->getGradeList(grades, code, message); })
#pragma once

#include "paper/task_state.h"

// Only these two results may change on another attempt; a refusal by the service is final.
constexpr bool whileTransient(QV_TASK_STATE result) {
    return result == QV_TASK_STATE_NETWORK_ERROR || result == QV_TASK_STATE_BAD_REPLY;
}

constexpr bool whileFailed(QV_TASK_STATE result) {
    return result != QV_TASK_STATE_SUCCESS;
}

constexpr bool whileFalse(bool succeeded) {
    return ! succeeded;
}

// Returns the result of the last attempt made.
template <typename Repeat, typename Call>
auto retry(int attempts, Repeat shouldRepeat, Call call) {
    auto result = call();
    for (int attempt = 1; attempt < attempts && shouldRepeat(result); ++attempt)
        result = call();
    return result;
}
