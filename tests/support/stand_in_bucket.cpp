#include "support/stand_in_bucket.h"

#include <opencv2/imgcodecs.hpp>
#include <pugixml.hpp>

#include <sstream>

#include "foundation/text.h"
#include "platform/clock.h"
#include "platform/digest.h"

namespace {

const LwOssCredentials kCredentials{"standInAccessKeyId000000", "standInAccessKeySecret00000000", "cn-hangzhou"};
constexpr char kBucket[] = "sheets";
constexpr std::int64_t kMaxClockSkewMs = std::int64_t{15} * 60 * 1000;
constexpr int kDefaultKeysPerPage = 100;

std::string field(const std::map<std::string, std::string>& fields, const std::string& name) {
    const auto found = fields.find(name);
    return found == fields.end() ? "" : found->second;
}

void addText(pugi::xml_node parent, const char* name, const std::string& text) {
    parent.append_child(name).text() = text.c_str();
}

HttpReply xmlReply(int status, const pugi::xml_document& document) {
    std::ostringstream text;
    document.save(text);
    return {status, "application/xml", text.str()};
}

HttpReply refusal(int status, const std::string& code) {
    pugi::xml_document document;
    const pugi::xml_node error = document.append_child("Error");
    addText(error, "Code", code);
    addText(error, "Message", "The stand-in bucket refuses the request.");
    return xmlReply(status, document);
}

std::string timestampAt(std::int64_t ms) {
    LwOssRequest request;
    lwOssStamp(request, ms);
    return request.headers["x-oss-date"];
}

std::optional<HttpReply> checkSignature(const HttpRequest& request) {
    const std::string date = field(request.headers, "x-oss-date");
    if (date < timestampAt(qvNowMs() - kMaxClockSkewMs) || date > timestampAt(qvNowMs() + kMaxClockSkewMs))
        return refusal(403, "RequestTimeTooSkewed");
    const LwOssRequest asSigned{request.method, kBucket, request.path.substr(1), request.query, request.headers};
    if (field(request.headers, "authorization") != lwOssAuthorization(asSigned, kCredentials))
        return refusal(403, "SignatureDoesNotMatch");
    return std::nullopt;
}

void addContents(pugi::xml_node listing, const std::string& key, const std::string& bytes) {
    pugi::xml_node contents = listing.append_child("Contents");
    addText(contents, "Key", key);
    addText(contents, "LastModified", "2024-03-05T00:07:09.000Z");
    addText(contents, "ETag", '"' + lwHex(lwMd5(bytes)) + '"');
    addText(contents, "Size", std::to_string(bytes.size()));
    const pugi::xml_node owner = contents.append_child("Owner");
    addText(owner, "ID", "1");
    addText(owner, "DisplayName", "school");
}

// The pages of a model paper are fetched as crops of its one stored image.
HttpReply cropped(const std::string& bytes, const std::string& process) {
    const auto number = [&](const char* name) { return lwLeadingInt(process.substr(process.find(name) + 3)); };
    const std::vector<uchar> stored(bytes.begin(), bytes.end());
    const cv::Mat image = stored.empty() ? cv::Mat() : cv::imdecode(stored, cv::IMREAD_COLOR);
    const cv::Rect area =
        cv::Rect(number(",x_"), number(",y_"), number(",w_"), number(",h_")) & cv::Rect({}, image.size());
    std::vector<uchar> jpeg;
    if (area.empty() || ! cv::imencode(".jpg", image(area), jpeg))
        return refusal(400, "InvalidArgument");
    return {200, "image/jpeg", {jpeg.begin(), jpeg.end()}};
}

// Every reply names its request in a header, and a refusal in its body as well.
HttpReply identified(HttpReply reply, const std::string& requestId) {
    reply.headers["x-oss-request-id"] = requestId;
    pugi::xml_document document;
    if (reply.status / 100 != 2 && document.load_string(reply.body.c_str())) {
        if (const pugi::xml_node error = document.child("Error")) {
            addText(error, "RequestId", requestId);
            reply.body = xmlReply(reply.status, document).body;
        }
    }
    return reply;
}

}  // namespace

StandInBucket::StandInBucket(LoopbackServer::Security security)
    : server_([this](const HttpRequest& request) { return identified(answer(request), lwHex(lwMd5(request.target))); },
              security) {}

AliyunOssOptions StandInBucket::options() const {
    return {server_.url(), kCredentials.accessKeyId, kCredentials.accessKeySecret, kBucket, kCredentials.region};
}

std::map<std::string, std::string> StandInBucket::environment() const {
    return {{"KARVO_ACCESS_KEY_ID", kCredentials.accessKeyId},
            {"KARVO_ACCESS_KEY_SECRET", kCredentials.accessKeySecret},
            {"KARVO_STORAGE_HOST", server_.host()},
            {"KARVO_STORAGE_BUCKET", kBucket},
            {"KARVO_STORAGE_REGION", kCredentials.region}};
}

void StandInBucket::put(const std::string& key, std::string bytes) {
    objects_.with([&](auto& objects) { objects[key] = std::move(bytes); });
}

std::optional<std::string> StandInBucket::object(const std::string& key) const {
    return objects_.with(
        [&](const auto& objects) { return objects.contains(key) ? std::optional(objects.at(key)) : std::nullopt; });
}

std::vector<std::string> StandInBucket::keys(const std::string& prefix) const {
    return objects_.with([&](const auto& objects) {
        std::vector<std::string> found;
        for (auto entry = objects.lower_bound(prefix); entry != objects.end() && entry->first.starts_with(prefix);
             ++entry)
            found.push_back(entry->first);
        return found;
    });
}

HttpReply StandInBucket::answer(const HttpRequest& request) {
    if (! field(request.headers, "host").starts_with(kBucket + std::string(".")))
        return refusal(404, "NoSuchBucket");
    const bool readsObject = request.method == "GET" && request.path != "/";
    if (! readsObject || request.headers.contains("authorization")) {
        if (std::optional<HttpReply> refused = checkSignature(request))
            return *refused;
    }
    if (! readsObject)
        return request.method == "PUT" ? store(request) : list(request);
    const std::optional<std::string> bytes = object(request.path.substr(1));
    if (! bytes)
        return refusal(404, "NoSuchKey");
    if (request.query.contains("x-oss-process"))
        return cropped(*bytes, request.query.at("x-oss-process"));
    return {200, lwOssContentType(request.path), *bytes};
}

HttpReply StandInBucket::store(const HttpRequest& request) {
    if (field(request.headers, "content-md5") != lwBase64(lwMd5(request.body)))
        return refusal(400, "InvalidDigest");
    const std::string key = request.path.substr(1);
    put(key, request.body);
    if (const auto listener = listener_.get())
        listener(key);
    return {};
}

HttpReply StandInBucket::list(const HttpRequest& request) const {
    const std::string prefix = field(request.query, "prefix");
    const std::string delimiter = field(request.query, "delimiter");
    const std::string marker = field(request.query, "marker");
    const int asked = lwLeadingInt(field(request.query, "max-keys"));
    const std::size_t pageSize = asked > 0 ? asked : kDefaultKeysPerPage;

    std::vector<std::string> page = keys(prefix);
    std::erase_if(page, [&](const std::string& key) {
        return key <= marker || (! delimiter.empty() && key.find(delimiter, prefix.size()) != std::string::npos);
    });
    const bool truncated = page.size() > pageSize;
    page.resize(std::min(page.size(), pageSize));

    pugi::xml_document document;
    const pugi::xml_node listing = document.append_child("ListBucketResult");
    addText(listing, "IsTruncated", truncated ? "true" : "false");
    addText(listing, "NextMarker", truncated ? page.back() : "");
    for (const std::string& key : page)
        addContents(listing, key, object(key).value_or(""));
    return xmlReply(200, document);
}
