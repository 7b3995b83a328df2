// Reading what the service answered: the envelope, and the tools that the payload readers share.
#pragma once

#include <json/value.h>

#include <exception>
#include <string>

#include "foundation/json.h"
#include "paper/task_state.h"
#include "service/wire/request.h"

// Gives success, a bad reply (the message names the fault) or a service error (its code and message).
QV_TASK_STATE qvReadEnvelope(const std::string& reply, const QvEnvelope& envelope, Json::Value& document, int& code,
                             std::wstring& message);

// Thrown by a payload reader at the first thing it cannot use. QvServer turns it into a result; it goes no further.
struct QvBadPayload : std::exception {
    explicit QvBadPayload(std::wstring text, std::wstring prefix = {})
        : message(std::move(text)), logPrefix(std::move(prefix)) {}

    std::wstring message;
    std::wstring logPrefix;  // stands before the message in the log only
};

inline void qvRequirePayload(bool condition, const std::wstring& message) {
    if (! condition)
        throw QvBadPayload(message);
}

// The array at a dotted path; empty where there is anything else.
const Json::Value& qvJsonArrayAt(const Json::Value& root, const std::string& path);

std::wstring qvJsonWstring(const Json::Value& root, const std::string& path);

// The payload of the common envelope ("obj") and of the answer-card envelope ("result"); each must be an object.
const Json::Value& qvCommonPayload(const Json::Value& document);
const Json::Value& qvAnswerCardPayload(const Json::Value& document);
