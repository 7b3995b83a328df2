#include "service/wire/reply.h"

#include <charconv>

#include "foundation/text.h"

namespace {

// The lenient integer reader gives 0 for anything else, and 0 means success: a sheet that the service answered
// with the code "ERROR" would count as delivered.
bool isUsableCode(const Json::Value& code) {
    if (! code.isString())
        return code.isBool() || code.isInt();
    const std::string text = code.asString();
    const size_t start = std::min(text.find_first_not_of(" +"), text.size());
    int number = 0;
    return std::from_chars(text.data() + start, text.data() + text.size(), number).ec == std::errc();
}

}  // namespace

QV_TASK_STATE qvReadEnvelope(const std::string& reply, const QvEnvelope& envelope, Json::Value& document, int& code,
                             std::wstring& message) {
    code = 0;
    if (! lwJsonParse(reply, document)) {
        message = L"JSON无法解析";
        return QV_TASK_STATE_BAD_REPLY;
    }
    if (! isUsableCode(lwJsonFind(document, "code"))) {
        message = L"JSON没有code成员";
        return QV_TASK_STATE_BAD_REPLY;
    }
    code = lwJsonGetInt(document, "code");
    message = lwJsonFind(document, envelope.messageKey).isString() ? qvJsonWstring(document, envelope.messageKey) : L"";
    return code == envelope.successCode ? QV_TASK_STATE_SUCCESS : QV_TASK_STATE_SERVICE_ERROR;
}

const Json::Value& qvJsonArrayAt(const Json::Value& root, const std::string& path) {
    const Json::Value& value = lwJsonFind(root, path);
    return value.isArray() ? value : Json::Value::nullSingleton();
}

std::wstring qvJsonWstring(const Json::Value& root, const std::string& path) {
    return lwUtf8ToWstring(lwJsonGetString(root, path));
}

const Json::Value& qvCommonPayload(const Json::Value& document) {
    const Json::Value& payload = lwJsonFind(document, "obj");
    qvRequirePayload(payload.isObject(), L"json不存在obj字段或obj字段不正确");
    return payload;
}

const Json::Value& qvAnswerCardPayload(const Json::Value& document) {
    const Json::Value& payload = lwJsonFind(document, "result");
    if (! payload.isObject())
        throw QvBadPayload(L"result为空或非object", L"json的");
    return payload;
}
