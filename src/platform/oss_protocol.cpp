#include "platform/oss_protocol.h"

#include <fmt/format.h>
#include <pugixml.hpp>
#include <strings.h>

#include <algorithm>

#include "platform/clock.h"
#include "platform/digest.h"
#include "platform/percent_encoding.h"

namespace {

constexpr char kAlgorithm[] = "OSS4-HMAC-SHA256";
constexpr char kUnsignedPayload[] = "UNSIGNED-PAYLOAD";
constexpr char kDateHeader[] = "x-oss-date";
constexpr std::size_t kDayLength = 8;  // YYYYMMDD

std::string encodePath(std::string_view path) {
    return lwPercentEncode(path, "-._~/");
}

std::string canonicalQuery(const LwOssRequest& request) {
    std::vector<std::string> fields;
    fields.reserve(request.query.size());
    for (const auto& [name, value] : request.query)
        fields.push_back(lwPercentEncode(name) + (value.empty() ? "" : "=" + lwPercentEncode(value)));
    return fmt::to_string(fmt::join(fields, "&"));
}

std::string_view trimmed(std::string_view text) {
    text.remove_prefix(std::min(text.find_first_not_of(' '), text.size()));
    return text.substr(0, text.find_last_not_of(' ') + 1);
}

std::string canonicalHeaders(const LwOssRequest& request) {
    std::string text;
    for (const auto& [name, value] : request.headers) {
        if (name.starts_with("x-oss-") || name == "content-type" || name == "content-md5" ||
            std::ranges::count(request.additionalHeaders, name))
            text += fmt::format("{}:{}\n", name, trimmed(value));
    }
    return text;
}

std::string canonicalRequest(const LwOssRequest& request) {
    return fmt::format("{}\n{}\n{}\n{}\n{}\n{}", request.method, encodePath("/" + request.bucket + "/" + request.key),
                       canonicalQuery(request), canonicalHeaders(request), fmt::join(request.additionalHeaders, ";"),
                       kUnsignedPayload);
}

pugi::xml_node parseRoot(pugi::xml_document& document, std::string_view xml, const char* name) {
    return document.load_buffer(xml.data(), xml.size()) ? document.child(name) : pugi::xml_node();
}

}  // namespace

void lwOssStamp(LwOssRequest& request, std::int64_t nowMs) {
    const LwCalendarTime utc = lwUtcTime(nowMs);
    request.headers[kDateHeader] =
        fmt::format("{:04}{:02}{:02}T{:02}{:02}{:02}Z", utc.year, utc.month, utc.day, utc.hour, utc.minute, utc.second);
    request.headers["x-oss-content-sha256"] = kUnsignedPayload;
}

std::string lwOssAuthorization(const LwOssRequest& request, const LwOssCredentials& credentials) {
    const std::string& timestamp = request.headers.at(kDateHeader);
    const std::string scopeParts[] = {timestamp.substr(0, kDayLength), credentials.region, "oss", "aliyun_v4_request"};
    const std::string scope = fmt::to_string(fmt::join(scopeParts, "/"));

    std::string key = "aliyun_v4" + credentials.accessKeySecret;
    for (const std::string& part : scopeParts)
        key = lwHmacSha256(key, part);
    const std::string signedText =
        fmt::format("{}\n{}\n{}\n{}", kAlgorithm, timestamp, scope, lwHex(lwSha256(canonicalRequest(request))));

    std::string header = fmt::format("{} Credential={}/{},", kAlgorithm, credentials.accessKeyId, scope);
    if (! request.additionalHeaders.empty())
        header += fmt::format("AdditionalHeaders={},", fmt::join(request.additionalHeaders, ";"));
    return header + "Signature=" + lwHex(lwHmacSha256(key, signedText));
}

std::string lwOssTarget(const LwOssRequest& request) {
    return "/" + encodePath(request.key) + (request.query.empty() ? "" : "?" + canonicalQuery(request));
}

std::string lwOssRegionOfHost(std::string_view host) {
    constexpr std::string_view kPrefix = "oss-";
    constexpr std::string_view kInternal = "-internal";
    if (! host.starts_with(kPrefix) || host.find('.') == std::string_view::npos)
        return {};
    std::string_view name = host.substr(0, host.find('.')).substr(kPrefix.size());
    if (name.ends_with(kInternal))
        name.remove_suffix(kInternal.size());
    return std::string(name);
}

std::string lwOssContentType(std::string_view name) {
    constexpr std::pair<const char*, const char*> kTypes[] = {
        {".jpg", "image/jpeg"}, {".jpeg", "image/jpeg"}, {".png", "image/png"},  {".bmp", "image/bmp"},
        {".tif", "image/tiff"}, {".tiff", "image/tiff"}, {".txt", "text/plain"},
    };
    const std::string extension(name.substr(std::min(name.rfind('.'), name.size())));
    for (const auto& [known, type] : kTypes) {
        if (strcasecmp(extension.c_str(), known) == 0)
            return type;
    }
    return "application/octet-stream";
}

std::optional<LwOssListing> lwOssParseListing(std::string_view xml) {
    pugi::xml_document document;
    const pugi::xml_node root = parseRoot(document, xml, "ListBucketResult");
    if (! root)
        return std::nullopt;
    LwOssListing listing{.truncated = root.child("IsTruncated").text().as_bool(),
                         .nextMarker = root.child_value("NextMarker")};
    for (const pugi::xml_node entry : root.children("Contents")) {
        listing.objects.push_back({.key = entry.child_value("Key"),
                                   .lastModified = entry.child_value("LastModified"),
                                   .etag = entry.child_value("ETag"),
                                   .size = entry.child_value("Size"),
                                   .ownerId = entry.child("Owner").child_value("ID"),
                                   .ownerDisplayName = entry.child("Owner").child_value("DisplayName")});
    }
    return listing;
}

void lwOssParseError(std::string_view xml, AliyunOssStatus& status) {
    pugi::xml_document document;
    if (const pugi::xml_node root = parseRoot(document, xml, "Error")) {
        status.errorCode = root.child_value("Code");
        status.errorMessage = root.child_value("Message");
        status.requestId = root.child("RequestId").text().as_string(status.requestId.c_str());
    }
}
