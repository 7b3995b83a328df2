#include "service/wire/version_format.h"

#include <algorithm>
#include <sstream>

#include "foundation/json.h"
#include "foundation/text.h"
#include "foundation/version.h"
#include "service/wire/reply.h"

namespace {

constexpr const char* kOwnEdition = "ostrel_shandong";
constexpr int kUseStatusForced = 1;

bool isNewerThanOwn(const std::wstring& version) {
    std::vector<int> offered = qvVersionNumbers(version);
    std::vector<int> own = qvVersionNumbers(kQvVersionNumber);
    const size_t length = std::max(offered.size(), own.size());
    offered.resize(length);
    own.resize(length);
    return offered > own;
}

}  // namespace

std::vector<int> qvVersionNumbers(const std::wstring& version) {
    std::vector<int> numbers;
    std::wistringstream pieces(version);
    for (std::wstring piece; std::getline(pieces, piece, L'.');)
        numbers.push_back(lwLeadingInt(piece));
    return numbers;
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
    if (lwJsonGetInt(document, "obj.isNewVersion") != 0 && isNewerThanOwn(info.version)) {
        const bool forced = lwJsonGetInt(offer, "useStatus") == kUseStatusForced;
        info.updateMode = forced ? QV_UPDATE_MODE_FORCED : QV_UPDATE_MODE_OPTIONAL;
    }
    return info;
}
