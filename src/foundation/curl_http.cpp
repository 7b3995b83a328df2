#include "foundation/curl_http.h"

#include <string_view>

#include "foundation/check.h"
#include "platform/files.h"

namespace {

constexpr std::size_t kMaxReplyBytes = std::size_t{64} << 20;
constexpr std::size_t kMaxErrorReplyBytes = std::size_t{64} << 10;
constexpr char kProtocols[] = "http,https";

CURL* newHandle() {
    static const CURLcode initialised = curl_global_init(CURL_GLOBAL_DEFAULT);
    CURL* handle = curl_easy_init();
    QV_ASSERT(initialised == CURLE_OK && handle);
    return handle;
}

bool isSuccess(int httpStatus) {
    return httpStatus / 100 == 2;
}

bool appendUpTo(std::size_t limit, std::string& text, std::string_view bytes) {
    return text.append(bytes).size() <= limit;
}

}  // namespace

CurlHttp::CurlHttp() {
    handle_.reset(newHandle());
    setOption(CURLOPT_NOSIGNAL, 1L);
    setOption(CURLOPT_PROTOCOLS_STR, kProtocols);
    setOption(CURLOPT_REDIR_PROTOCOLS_STR, kProtocols);
}

CURLcode CurlHttp::setHeaders(const std::vector<std::string>& lines) {
    headers_.reset();
    for (const std::string& line : lines)
        headers_.reset(curl_slist_append(headers_.release(), line.c_str()));
    return setOption(CURLOPT_HTTPHEADER, headers_.get());
}

CURLcode CurlHttp::setBody(std::string body) {
    body_ = std::move(body);
    const CURLcode result = setOption(CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body_.size()));
    // Never null, even when empty: libcurl would then read the body from standard input.
    return result == CURLE_OK ? setOption(CURLOPT_POSTFIELDS, body_.c_str()) : result;
}

template <typename Sink>
CURLcode CurlHttp::performInto(Sink sink) {
    const curl_write_callback writeToSink = [](char* data, std::size_t size, std::size_t count, void* target) {
        return (*static_cast<Sink*>(target))(std::string_view(data, size * count)) ? size * count : 0;
    };
    setOption(CURLOPT_WRITEFUNCTION, writeToSink);
    setOption(CURLOPT_WRITEDATA, &sink);
    return curl_easy_perform(handle_.get());
}

CURLcode CurlHttp::perform(std::string& reply) {
    return performInto([&](std::string_view bytes) { return appendUpTo(kMaxReplyBytes, reply, bytes); });
}

CURLcode CurlHttp::downloadFile(const std::wstring& path, std::string* errorReply) {
    LwPendingFile file(path);
    if (! file.isOpen())
        return CURLE_WRITE_ERROR;
    std::string refusal;
    const CURLcode result = performInto([&](std::string_view bytes) {
        return isSuccess(status()) ? file.write(bytes) : appendUpTo(kMaxErrorReplyBytes, refusal, bytes);
    });
    if (errorReply)
        *errorReply = refusal;
    if (! isSuccess(status()) && (result == CURLE_OK || ! refusal.empty()))
        return CURLE_HTTP_RETURNED_ERROR;
    if (result != CURLE_OK)
        return result;
    return file.replaceTarget() ? CURLE_OK : CURLE_WRITE_ERROR;
}

int CurlHttp::status() const {
    long code = 0;
    curl_easy_getinfo(handle_.get(), CURLINFO_RESPONSE_CODE, &code);
    return static_cast<int>(code);
}

std::string CurlHttp::replyHeader(const char* name) const {
    curl_header* header = nullptr;
    return curl_easy_header(handle_.get(), name, 0, CURLH_HEADER, -1, &header) == CURLHE_OK ? header->value : "";
}
