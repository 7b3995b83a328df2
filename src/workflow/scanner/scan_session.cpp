#include "workflow/scanner/scan_session.h"

#include "foundation/log.h"
#include "foundation/text.h"
#include "platform/files.h"
#include "workflow/scanner/transfer_file.h"

namespace {

constexpr int kScanDpi = 200;
constexpr int kJpegQuality = 90;
constexpr int kRotationDegrees = 90;

// A vendor's switch that goes with the scanner's own merging. Other sources refuse it, which does no harm.
constexpr auto kVendorMerge = static_cast<TW_CAP>(CAP_CUSTOMBASE + 0x37);

struct Capability {
    TW_CAP id;
    TW_ITEM_TYPE type;
    int value;
};

constexpr Capability kFixedCapabilities[] = {
    {ICAP_PIXELTYPE, TWTY_UINT16, TWPT_RGB},       {ICAP_XRESOLUTION, TWTY_FIX32, kScanDpi},
    {ICAP_YRESOLUTION, TWTY_FIX32, kScanDpi},      {CAP_AUTOFEED, TWTY_BOOL, true},
    {ICAP_AUTOMATICDESKEW, TWTY_BOOL, true},       {ICAP_AUTOMATICBORDERDETECTION, TWTY_BOOL, true},
    {ICAP_ROTATION, TWTY_FIX32, kRotationDegrees}, {CAP_DUPLEXENABLED, TWTY_BOOL, true},
};

QV_SCANNER_ERROR logged(QV_SCANNER_ERROR error, const wchar_t* line) {
    qvLog(line);
    return error;
}

bool transferFailure() {
    qvLog(L"错误：扫描仪扫描图片时发生错误");
    return false;
}

}  // namespace

QV_SCANNER_ERROR QvScanSession::scan(LwTwainParent& parent, int count) {
    if (! openDsm(parent))
        return logged(QV_SCANNER_ERROR_DSM, L"twain打开数据源管理器出错");
    TW_IDENTITY identity;
    if (const QV_SCANNER_ERROR error = selectSource(identity))
        return logged(error, L"未找到扫描仪数据源");
    qvLogf(L"扫描仪名称：%s, %s", lwUtf8ToWstring(identity.ProductFamily), lwUtf8ToWstring(identity.ProductName));
    if (! openDs(identity))
        return logged(QV_SCANNER_ERROR_OPEN_SOURCE, L"扫描仪打开数据源出错");
    setCapabilities(count);
    if (! enableDs() || transferFailed_ || brokeOff())
        return logged(QV_SCANNER_ERROR_TRANSFER, L"扫描仪传输出错");
    return QV_SCANNER_ERROR_NONE;
}

QV_SCANNER_ERROR QvScanSession::selectSource(TW_IDENTITY& identity) {
    if (! querySource(MSG_GETDEFAULT, identity))
        return QV_SCANNER_ERROR_NO_SOURCE;
    TW_IDENTITY first;
    if (querySource(MSG_GETFIRST, first) && ! querySource(MSG_USERSELECT, identity))
        return QV_SCANNER_ERROR_SELECT;
    return QV_SCANNER_ERROR_NONE;
}

// A source that refuses a capability keeps its own value.
void QvScanSession::setCapabilities(int count) {
    const QvScannerConfig& settings = saver_->settings();
    if (settings.paperSizeSet)
        setCapability(ICAP_SUPPORTEDSIZES, TWTY_UINT16, settings.paperSize);
    for (const Capability& capability : kFixedCapabilities)
        setCapability(capability.id, capability.type, capability.value);
    setCapability(kVendorMerge, TWTY_INT16, ! settings.softwareFold);
    setImageMerge(settings.softwareFold ? TWIM_NONE : TWIM_FRONTONTOP);
    setCapability(CAP_XFERCOUNT, TWTY_INT16, settings.softwareFold && count > 0 ? 2 * count : count);
    switch (settings.fileFormat) {
        case TWFF_JFIF:
            setCompression(TWCP_JPEG);
            setCapability(ICAP_JPEGQUALITY, TWTY_INT16, kJpegQuality);
            break;
        case TWFF_PNG: setCompression(TWCP_PNG); break;
        case TWFF_BMP: setCompression(TWCP_NONE); break;
        default: break;
    }
}

bool QvScanSession::onXferReady() {
    qvLog(L"扫描仪开始扫描");
    const bool disabled = LwTwain::onXferReady();
    backToCome_ = false;
    qvLog(L"扫描仪扫描结束");
    return disabled;
}

bool QvScanSession::transferImage() {
    if (saver_->stopTransfer())
        return false;
    transferFailed_ = ! (saver_->settings().transferMode == QV_TRANSFER_FILE ? receiveFile() : receiveBitmap());
    backToCome_ = saver_->settings().softwareFold && ! backToCome_;
    return ! transferFailed_;
}

bool QvScanSession::receiveFile() {
    const QvScannerConfig& settings = saver_->settings();
    const std::wstring path = qvNewTransferFilePath(settings.scanFolder);
    if (lwWriteNewFile(path, {}) != LwPlacement::Done) {
        qvLog(L"错误：扫描保存路径无效，无法生成临时文件名. " + settings.scanFolder);
        return false;
    }
    qvLogf(L"扫描图片: %s, 图片格式: %d", path, settings.fileFormat);
    if (! transferToFile(path, static_cast<TW_FILE_FORMAT>(settings.fileFormat))) {
        lwDeleteFile(path);
        return transferFailure();
    }
    pool_.post(lwMakeTask(&QvScanSaver::processImageFile, saver_, QvTransferFile(path)));
    return true;
}

bool QvScanSession::receiveBitmap() {
    LwPackedBitmap bitmap;
    if (! transferNative(bitmap))
        return transferFailure();
    pool_.post(lwMakeTask(&QvScanSaver::processNativeImage, saver_, std::move(bitmap)));
    return true;
}
