#include "foundation/aliyun_oss.h"

#include "foundation/curl_http.h"
#include "foundation/format.h"
#include "foundation/paths.h"
#include "foundation/text.h"
#include "platform/clock.h"
#include "platform/digest.h"

namespace {

constexpr char kHttp[] = "http://";
constexpr char kHttps[] = "https://";
constexpr char kKeysPerPage[] = "1000";
constexpr int kNoReply = -1;

std::string hostOf(const std::string& endPoint) {
    for (const std::string_view scheme : {kHttp, kHttps}) {
        if (endPoint.starts_with(scheme))
            return endPoint.substr(scheme.size());
    }
    return endPoint;
}

std::string requestUrl(const AliyunOssOptions& options, const LwOssRequest& request) {
    const std::string host = hostOf(options.endPoint);
    return (options.endPoint.starts_with(kHttps) ? kHttps : kHttp) + options.bucket + "." +
           host.substr(0, host.find('/')) + lwOssTarget(request);
}

std::vector<std::string> signedHeaders(const AliyunOssOptions& options, LwOssRequest request) {
    const std::string region = lwOssRegionOfHost(hostOf(options.endPoint));
    request.bucket = options.bucket;
    lwOssStamp(request, qvNowMs());
    request.headers["authorization"] = lwOssAuthorization(
        request, {options.accessKeyId, options.accessKeySecret, region.empty() ? options.region : region});

    std::vector<std::string> lines{"Expect:"};  // spares a round trip before each body
    for (const auto& [name, value] : request.headers)
        lines.push_back(std::string(name).append(": ").append(value));
    return lines;
}

void prepare(CurlHttp& http, const AliyunOssOptions& options, const LwOssRequest& request) {
    http.setOption(CURLOPT_URL, requestUrl(options, request).c_str());
    http.setOption(CURLOPT_PATH_AS_IS, 1L);  // ".." is an ordinary part of a key
    http.setOption(CURLOPT_CUSTOMREQUEST, request.method.c_str());
    http.setOption(CURLOPT_CONNECTTIMEOUT, long{options.connectTimeout});
    http.setOption(CURLOPT_DNS_CACHE_TIMEOUT, long{options.dnsCacheTimeout});
    http.setOption(CURLOPT_LOW_SPEED_LIMIT, long{options.speedLimit});
    http.setOption(CURLOPT_LOW_SPEED_TIME, long{options.speedTime});
    http.setHeaders(signedHeaders(options, request));
}

bool report(const AliyunOssStatus& outcome, AliyunOssStatus* status) {
    if (status)
        *status = outcome;
    return outcome.code / 100 == 2;
}

bool reportFailure(const char* errorCode, const std::string& message, AliyunOssStatus* status) {
    return report({.code = kNoReply, .errorCode = errorCode, .errorMessage = message}, status);
}

bool reportExchange(const CurlHttp& http, CURLcode result, const std::string& reply, AliyunOssStatus* status) {
    if (result != CURLE_OK && result != CURLE_HTTP_RETURNED_ERROR)
        return reportFailure("HttpIoError", curl_easy_strerror(result), status);
    AliyunOssStatus outcome{.code = http.status(), .requestId = http.replyHeader("x-oss-request-id")};
    if (outcome.code / 100 != 2) {
        outcome.errorCode = "HttpError";
        outcome.errorMessage = "HTTP " + std::to_string(outcome.code);
        lwOssParseError(reply, outcome);
    }
    return report(outcome, status);
}

}  // namespace

AliyunOss::AliyunOss(AliyunOssOptions options) : options_(std::move(options)) {}

bool AliyunOss::putObjectFromFile(const std::wstring& path, const std::string& key, AliyunOssStatus* status) const {
    std::optional<std::string> bytes = lwReadFile(path);
    if (! bytes)
        return reportFailure("OpenFileFail", lwWstringToUtf8(path), status);
    CurlHttp http;
    prepare(http, options_,
            {.method = "PUT",
             .key = key,
             .headers = {{"content-type", lwOssContentType(key)}, {"content-md5", lwBase64(lwMd5(*bytes))}}});
    http.setBody(std::move(*bytes));
    std::string reply;
    const CURLcode result = http.perform(reply);
    return reportExchange(http, result, reply, status);
}

bool AliyunOss::getObjectToFile(const std::string& key, const std::wstring& path, AliyunOssStatus* status) const {
    CurlHttp http;
    prepare(http, options_, {.method = "GET", .key = key});
    std::string errorReply;
    const CURLcode result = http.downloadFile(path, &errorReply);
    return reportExchange(http, result, errorReply, status);
}

bool AliyunOss::listObjects(LwOssListing& page, const std::string& prefix, const std::string& delimiter,
                            const std::string& marker, AliyunOssStatus* status) const {
    page.objects.clear();
    LwOssRequest request{
        .method = "GET",
        .query = {{"prefix", prefix}, {"delimiter", delimiter}, {"marker", marker}, {"max-keys", kKeysPerPage}}};
    std::erase_if(request.query, [](const auto& field) { return field.second.empty(); });
    CurlHttp http;
    prepare(http, options_, request);
    std::string reply;
    const CURLcode result = http.perform(reply);
    if (! reportExchange(http, result, reply, status))
        return false;
    std::optional<LwOssListing> listing = lwOssParseListing(reply);
    if (! listing)
        return reportFailure("ParseXmlError", "the reply is no listing", status);
    page = std::move(*listing);
    return true;
}

bool AliyunOss::listAllObjects(std::vector<AliyunOssObject>& objects, const std::string& prefix,
                               const std::string& delimiter, AliyunOssStatus* status) const {
    objects.clear();
    LwOssListing page;
    for (std::string marker; listObjects(page, prefix, delimiter, marker, status); marker = page.nextMarker) {
        objects.insert(objects.end(), page.objects.begin(), page.objects.end());
        if (! page.truncated)
            return true;
        if (page.nextMarker <= marker)
            return reportFailure("InvalidMarker", "the listing does not advance", status);
    }
    return false;
}

std::string AliyunOss::objectUrl(const std::string& key) const {
    return lwWithTrailingSlash(kHttp + options_.bucket + "." + hostOf(options_.endPoint)) + lwUrlEncodeString(key);
}

bool AliyunOss::parseObjectUrl(const std::string& url, std::string* host, std::string* bucket, std::string* key) {
    constexpr std::string_view kSchemeEnd = "://";
    const std::size_t scheme = url.find(kSchemeEnd);
    const std::size_t start = scheme == std::string::npos ? 0 : scheme + kSchemeEnd.size();
    const std::size_t point = url.find('.', start);
    if (point == std::string::npos)
        return false;
    if (bucket)
        *bucket = url.substr(start, point - start);
    const std::size_t slash = url.find('/', point);
    if (slash == std::string::npos)
        return false;
    if (host)
        *host = url.substr(point + 1, slash - point - 1);
    if (key)
        *key = url.substr(slash + 1);
    return true;
}

std::string AliyunOss::imageProcessUrl(const std::string& url, int x, int y, int width, int height, int rotation) {
    return url + qvFormatString("?x-oss-process=image/crop,x_%d,y_%d,w_%d,h_%d", x, y, width, height) +
           (rotation != 0 ? qvFormatString("/rotate,%d", rotation) : "");
}
