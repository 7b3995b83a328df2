// A request to the marking service as plain data, and the form encoding that most of them use.
#pragma once

#include <string>
#include <string_view>

// How the service wraps an answer.
struct QvEnvelope {
    int successCode;
    const char* messageKey;
};

constexpr QvEnvelope kCommonEnvelope{0, "msg"};
constexpr QvEnvelope kAnswerCardEnvelope{200, "message"};

struct QvRequest {
    enum class Kind { Get, PostForm, PostJson };

    Kind kind = Kind::Get;
    std::string url;  // a path on the service, or an absolute URL
    std::string body;
    QvEnvelope envelope = kCommonEnvelope;
};

// name=value pairs in the order added, for a form body or a query string.
class QvForm {
public:
    QvForm& add(std::string_view name, std::string_view value);
    QvForm& add(std::string_view name, const std::wstring& value);
    QvForm& add(std::string_view name, int value);
    QvForm& addVerbatim(std::string_view name, std::string_view value);  // not percent-encoded

    const std::string& text() const { return pairs; }

private:
    std::string pairs;
};

// Who is calling.
struct QvStation {
    std::string platform;
    std::string mac;
};

// The numbered services behind "/dispatcher.do".
enum QV_DISPATCHER : int {
    QV_DISPATCHER_UPLOAD = 10002,
    QV_DISPATCHER_SCHOOL = 10006,
    QV_DISPATCHER_UNRECOGNISED = 10009,
    QV_DISPATCHER_TIME = 10010,
};

QvRequest qvGetRequest(std::string_view path, const QvForm& query, QvEnvelope envelope = kCommonEnvelope);
QvRequest qvDispatcherRequest(const QvForm& form);
QvRequest qvJsonRequest(std::string path, std::string body);

std::string qvFullServiceUrl(const std::string& serviceUrl, const std::string& url);
