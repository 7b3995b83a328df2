#include "service/wire/version_format.h"

#include <algorithm>

#include "foundation/json.h"
#include "foundation/text.h"
#include "foundation/version.h"
#include "service/wire/reply.h"

namespace {

constexpr const char* kOwnEdition = "ostrel_shandong";
constexpr int kUseStatusForced = 1;

}  // namespace

std::vector<int> qvVersionNumbers(const std::wstring& version) {
    std::vector<int> numbers;
    if (version.empty())
        return numbers;
    // Every '.' starts a number, so "3.0." has three of them, the last one 0.
    for (size_t start = 0;;) {
        const size_t end = version.find(L'.', start);
        numbers.push_back(lwLeadingInt(std::wstring_view(version).substr(start, end - start)));
        if (end == std::wstring::npos)
            return numbers;
        start = end + 1;
    }
}

bool qvIsNewerThanOwn(const std::wstring& version) {
    std::vector<int> offered = qvVersionNumbers(version);
    std::vector<int> own = qvVersionNumbers(kQvVersionNumber);
    const size_t length = std::max(offered.size(), own.size());
    offered.resize(length);
    own.resize(length);
    return offered > own;
}

QvRequest qvVersionRequest() {
    return qvGetRequest("/upload/get/version/info",
                        QvForm().add("version", kQvVersionNumber).add("branch", kOwnEdition));
}

QvVersionInfo qvReadVersionInfo(const Json::Value& document) {
    const Json::Value& offer = lwJsonFind(document, "obj.VersionControlVo");
    QvVersionInfo info{.url = lwJsonGetString(offer, "versionUrl"),
                       .version = qvJsonWstring(offer, "version"),
                       .content = qvJsonWstring(offer, "content")};
    if (lwJsonGetInt(document, "obj.isNewVersion") != 0 && qvIsNewerThanOwn(info.version)) {
        const bool forced = lwJsonGetInt(offer, "useStatus") == kUseStatusForced;
        info.updateMode = forced ? QV_UPDATE_MODE_FORCED : QV_UPDATE_MODE_OPTIONAL;
    }
    return info;
}
