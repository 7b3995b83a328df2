#include "service/wire/request.h"

#include "foundation/text.h"

QvForm& QvForm::addVerbatim(std::string_view name, std::string_view value) {
    pairs.append(pairs.empty() ? "" : "&").append(name).append("=").append(value);
    return *this;
}

QvForm& QvForm::add(std::string_view name, std::string_view value) {
    return addVerbatim(name, lwPercentEncode(value));
}

QvForm& QvForm::add(std::string_view name, const std::wstring& value) {
    return add(name, lwWstringToUtf8(value));
}

QvForm& QvForm::add(std::string_view name, int value) {
    return add(name, std::to_string(value));
}

QvRequest qvGetRequest(std::string_view path, const QvForm& query, QvEnvelope envelope) {
    return {QvRequest::Kind::Get, std::string(path) + "?" + query.text(), "", envelope};
}

QvRequest qvDispatcherRequest(const QvForm& form) {
    return {QvRequest::Kind::PostForm, "/dispatcher.do", form.text()};
}

QvRequest qvJsonRequest(std::string path, std::string body) {
    return {QvRequest::Kind::PostJson, std::move(path), std::move(body)};
}

std::string qvFullServiceUrl(const std::string& serviceUrl, const std::string& url) {
    if (url.starts_with("http://") || url.starts_with("https://"))
        return url;
    const bool doubledSlash = serviceUrl.ends_with('/') && url.starts_with('/');
    return serviceUrl + url.substr(doubledSlash ? 1 : 0);
}
