// The exchange that every call goes through.
#include "service/server.h"

#include "foundation/log.h"
#include "foundation/text.h"
#include "foundation/timer.h"
#include "service/download.h"
#include "service/wire/reply.h"

namespace {

std::wstring describe(const QvRequest& request) {
    return L"URL: " + lwUtf8ToWstring(request.url) + L" 提交数据: " + lwUtf8ToWstring(request.body);
}

std::wstring describe(const QvRequest& request, const std::string& reply) {
    return describe(request) + L" 已收到内容: " + lwUtf8ToWstring(reply);
}

// Sets all that a request depends on, so nothing of the one before, failed or not, is left on the handle.
CURLcode perform(CurlHttp& http, const QvRequest& request, std::string& reply) {
    std::vector<std::string> headers;
    if (request.kind == QvRequest::Kind::PostJson)
        headers.emplace_back("Content-Type: application/json");
    CURLcode result = http.setOption(CURLOPT_URL, request.url.c_str());
    if (result == CURLE_OK)
        result =
            request.kind == QvRequest::Kind::Get ? http.setOption(CURLOPT_HTTPGET, 1L) : http.setBody(request.body);
    if (result == CURLE_OK)
        result = http.setHeaders(headers);
    return result == CURLE_OK ? http.perform(reply) : result;
}

}  // namespace

QvServer::QvServer(const QvServerConfig& settings) {
    setConfig(settings);
}

void QvServer::setConfig(const QvServerConfig& settings) {
    config = settings;
    http.setOption(CURLOPT_TIMEOUT, long{config.timeout});
    http.setOption(CURLOPT_CONNECTTIMEOUT, long{config.connectTimeout});
}

bool QvServer::httpRequest(const QvRequest& request, std::string& reply, int& code, std::wstring& errorText) {
    if (config.verboseLog)
        qvLog(L"请求 " + describe(request));
    const LwTimer timer = LwTimer::started();
    const CURLcode result = perform(http, request, reply);
    if (result == CURLE_OK) {
        qvLog(qvFormatWstring(L"耗时: %d, ", timer.elapsedMs()) + lwUtf8ToWstring(reply));
        return true;
    }
    code = result;
    errorText = qvCurlErrorText(result);
    qvLog(qvFormatWstring(L"错误：http请求出错，耗时: %d, 错误码 : %d, 错误信息: ", timer.elapsedMs(), code) +
          errorText + L" " + describe(request, reply));
    return false;
}

QV_TASK_STATE QvServer::jsonRequest(QvRequest request, int& code, std::wstring& message, const PayloadReader& read) {
    request.url = qvFullServiceUrl(config.serviceUrl, request.url);
    std::string reply;
    if (! httpRequest(request, reply, code, message))
        return QV_TASK_STATE_NETWORK_ERROR;

    Json::Value document;
    const QV_TASK_STATE result = qvReadEnvelope(reply, request.envelope, document, code, message);
    if (result != QV_TASK_STATE_SUCCESS) {
        const std::wstring fault = result == QV_TASK_STATE_BAD_REPLY ? message : L"服务端错误";
        qvLog(L"错误：" + fault + L", " + describe(request, reply));
        return result;
    }
    try {
        read(document);
        return QV_TASK_STATE_SUCCESS;
    } catch (const QvBadPayload& fault) {
        message = fault.message;
        qvLog(L"错误：" + fault.logPrefix + message);
        return QV_TASK_STATE_BAD_REPLY;
    }
}

QV_TASK_STATE QvServer::jsonRequestNoReply(const QvRequest& request, int& code, std::wstring& message) {
    if (config.offlineDebug)
        return succeedWithoutRequest(code, message);
    return jsonRequest(request, code, message, [](const Json::Value&) {});
}

QV_TASK_STATE QvServer::succeedWithoutRequest(int& code, std::wstring& message) {
    code = 0;
    message.clear();
    return QV_TASK_STATE_SUCCESS;
}

void QvServer::logBody(const wchar_t* label, std::string_view body) const {
    if (config.offlineDebug || ! config.verboseLog)
        qvLog(label + lwUtf8ToWstring(body));
}
