#include "service/wire/notice_format.h"

#include "foundation/paths.h"

namespace {

struct Notice {
    QV_DISPATCHER dispatcher;
    int type;
};

constexpr Notice kUploadStart{QV_DISPATCHER_UPLOAD, 3};
constexpr Notice kUploadFinish{QV_DISPATCHER_UPLOAD, 9};
constexpr Notice kUnrecognisedStored{QV_DISPATCHER_UNRECOGNISED, 1};
constexpr Notice kUnrecognisedFetched{QV_DISPATCHER_UNRECOGNISED, 3};

QvForm noticeForm(const QvStation& station, Notice notice) {
    return QvForm().add("_platform", station.platform).add("dispatcher", notice.dispatcher).add("type", notice.type);
}

QvForm examNoticeForm(const QvStation& station, Notice notice, const std::wstring& examCode) {
    return noticeForm(station, notice).add("mac", station.mac).add("examineNo", examCode);
}

}  // namespace

QvRequest qvUploadStartRequest(const QvStation& station, const std::wstring& examCode) {
    return qvDispatcherRequest(examNoticeForm(station, kUploadStart, examCode));
}

QvRequest qvUploadFinishRequest(const QvStation& station, const std::wstring& examCode) {
    return qvDispatcherRequest(examNoticeForm(station, kUploadFinish, examCode));
}

QvRequest qvOcrErrorRequest(const QvStation& station, const std::wstring& examCode,
                            const std::vector<std::string>& urls) {
    QvForm form = examNoticeForm(station, kUnrecognisedStored, examCode);
    return qvDispatcherRequest(form.add("num", static_cast<int>(urls.size())).add("ossUrl", lwDirName(urls.at(0))));
}

QvRequest qvOcrErrorFetchedRequest(const QvStation& station, const std::string& recordId) {
    return qvDispatcherRequest(noticeForm(station, kUnrecognisedFetched).add("id", recordId).add("downloadSign", 1));
}
