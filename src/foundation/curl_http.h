// One libcurl handle with the buffers that must outlive its requests. It speaks only http and https, verifies
// certificates, keeps its connection between requests and serves one thread at a time.
#pragma once

#include <curl/curl.h>

#include <memory>
#include <string>
#include <vector>

class CurlHttp {
public:
    CurlHttp();

    // URL, method and time-outs are set by the caller. libcurl copies texts, and wants numbers as long.
    template <typename Value>
    CURLcode setOption(CURLoption option, Value value) {
        return curl_easy_setopt(handle_.get(), option, value);
    }

    CURLcode setHeaders(const std::vector<std::string>& lines);

    // Makes the request a POST; set CURLOPT_HTTPGET or CURLOPT_CUSTOMREQUEST afterwards for another method.
    CURLcode setBody(std::string body);

    // Appends the reply's body, whatever its status. A body that no service would send (over 64 MiB) fails.
    CURLcode perform(std::string& reply);

    // The file appears only when all of a 2xx reply has arrived. Another status is CURLE_HTTP_RETURNED_ERROR, and
    // the start of its body goes to errorReply. A path that cannot be written is CURLE_WRITE_ERROR.
    CURLcode downloadFile(const std::wstring& path, std::string* errorReply = nullptr);

    // Of the last reply; 0 and empty when there was none.
    int status() const;
    std::string replyHeader(const char* name) const;

private:
    template <typename Sink>
    CURLcode performInto(Sink sink);

    std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> headers_{nullptr, curl_slist_free_all};
    std::string body_;
    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> handle_{nullptr, curl_easy_cleanup};
};
