#include "workflow/scanner/scanner_error.h"

#include "foundation/log.h"
#include "workflow/posts.h"

namespace {

std::wstring errorText(QV_SCANNER_ERROR error) {
    switch (error) {
        case QV_SCANNER_ERROR_NONE:
        case QV_SCANNER_ERROR_SELECT: return {};
        case QV_SCANNER_ERROR_DSM: return L"扫描仪初始化失败，可能系统缺少TWAIN组件";
        case QV_SCANNER_ERROR_NO_SOURCE: return L"没有找到扫描仪设备，请检查扫描仪是否正确连接！";
        case QV_SCANNER_ERROR_OPEN_SOURCE: return L"打开扫描仪设备失败，请检查设备是否被其他程序占用！";
        case QV_SCANNER_ERROR_TRANSFER: return L"扫描传输数据出错！";
        case QV_SCANNER_ERROR_STITCH: return L"扫描拼接异常，强烈建议检查已扫描的试卷是否正常！";
    }
    return qvFormatWstring(L"扫描仪发生错误，错误码 %d", static_cast<int>(error));
}

}  // namespace

void qvPostScannerError(QV_SCANNER_ERROR error) {
    if (const std::wstring text = errorText(error); ! text.empty()) {
        qvLog(text);
        qvPostPlainMessageBox(text);
    }
}
