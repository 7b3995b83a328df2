#include "foundation/twain_session.h"

#include <thread>

#include "foundation/log.h"

std::atomic<DSMENTRYPROC> lwDsmEntry = nullptr;

namespace {

constexpr int kLanguageChinese = 39;
constexpr int kCountryChina = 86;
constexpr std::chrono::milliseconds kEventPollInterval(10);

TW_IDENTITY applicationIdentity() {
    return {.Version = {.MajorNum = 1, .Language = kLanguageChinese, .Country = kCountryChina, .Info = "1.0.0.0"},
            .ProtocolMajor = 2,
            .ProtocolMinor = 3,
            .SupportedGroups = DG_CONTROL | DG_IMAGE,
            .Manufacturer = "karvo",
            .ProductFamily = "TwainHelper",
            .ProductName = "TwainHelper"};
}

// A fixed-point value is a whole number, so its fraction is zero even when the number is negative; a type that
// TWAIN does not define carries no value.
std::uint32_t maskOf(TW_ITEM_TYPE type) {
    switch (type) {
        case TWTY_INT8:
        case TWTY_UINT8: return 0xFF;
        case TWTY_INT16:
        case TWTY_UINT16:
        case TWTY_BOOL:
        case TWTY_FIX32: return 0xFFFF;
        case TWTY_INT32:
        case TWTY_UINT32: return 0xFFFFFFFF;
    }
    return 0;
}

bool accepted(TW_RESULT result, const wchar_t* failure, TW_RESULT alsoGood = TWRC_SUCCESS) {
    if (result == TWRC_SUCCESS || result == alsoGood)
        return true;
    qvLogf(L"%s，返回码 %d", failure, static_cast<int>(result));
    return false;
}

}  // namespace

LwTwain::~LwTwain() {
    close();
}

bool LwTwain::openDsm(LwTwainParent& parent) {
    if (state_ != State::Closed || ! lwDsmEntry)
        return false;
    entry_ = lwDsmEntry;
    parent_ = &parent;
    app_ = applicationIdentity();
    if (! accepted(callManager(DAT_PARENT, MSG_OPENDSM, parent_), L"打开数据源管理器出错"))
        return false;
    state_ = State::ManagerOpen;
    return true;
}

bool LwTwain::querySource(TW_MESSAGE message, TW_IDENTITY& identity) {
    return state_ == State::ManagerOpen && callManager(DAT_IDENTITY, message, &identity) == TWRC_SUCCESS;
}

bool LwTwain::openDs(const TW_IDENTITY& wanted) {
    if (state_ != State::ManagerOpen)
        return false;
    source_ = wanted;
    if (! accepted(callManager(DAT_IDENTITY, MSG_OPENDS, &source_), L"打开数据源出错"))
        return false;
    state_ = State::SourceOpen;
    return true;
}

TW_RESULT LwTwain::setCapability(TW_CAP capability, TW_ITEM_TYPE type, int value) {
    TW_CAPABILITY setting{.Cap = capability, .Container = {type, value & maskOf(type)}};
    return callSource(DG_CONTROL, DAT_CAPABILITY, MSG_SET, &setting);
}

bool LwTwain::setCompression(TW_COMPRESSION value) {
    return setCapability(ICAP_COMPRESSION, TWTY_UINT16, value) == TWRC_SUCCESS;
}

bool LwTwain::setImageMerge(TW_IMAGE_MERGE value) {
    return setCapability(ICAP_IMAGEMERGE, TWTY_UINT16, value) == TWRC_SUCCESS;
}

bool LwTwain::enableDs() {
    TW_USERINTERFACE hidden{.ModalUI = true};
    if (state_ != State::SourceOpen ||
        ! accepted(callSource(DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, &hidden), L"开始传送出错", TWRC_CHECKSTATUS))
        return false;
    state_ = State::SourceEnabled;
    brokeOff_ = false;
    messageLoop();
    return true;
}

bool LwTwain::disableDs() {
    TW_USERINTERFACE hidden{.ModalUI = true};
    if (state_ != State::SourceEnabled ||
        callSource(DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &hidden) != TWRC_SUCCESS)
        return false;
    state_ = State::SourceOpen;
    return true;
}

void LwTwain::closeDs() {
    disableDs();
    if (state_ < State::SourceOpen)
        return;
    state_ = State::ManagerOpen;
    callManager(DAT_IDENTITY, MSG_CLOSEDS, &source_);
}

TW_RESULT LwTwain::close() {
    closeDs();
    if (state_ == State::Closed)
        return TWRC_SUCCESS;
    state_ = State::Closed;
    return callManager(DAT_PARENT, MSG_CLOSEDSM, parent_);
}

bool LwTwain::onXferReady() {
    TW_PENDINGXFERS pending;
    do {
        // Ending a transfer draws the next sheet in, so a request to quit is heeded before that.
        if (! transferImage() || quitRequested()) {
            callSource(DG_CONTROL, DAT_PENDINGXFERS, MSG_RESET, &pending);
            break;
        }
        brokeOff_ = callSource(DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, &pending) != TWRC_SUCCESS;
    } while (! brokeOff_ && pending.Count != 0);
    return disableDs();
}

bool LwTwain::transferToFile(const std::wstring& path, TW_FILE_FORMAT format) {
    TW_SETUPFILEXFER file{path, format};
    return accepted(callSource(DG_CONTROL, DAT_SETUPFILEXFER, MSG_SET, &file), L"设置传送到文件出错") &&
           accepted(callSource(DG_IMAGE, DAT_IMAGEFILEXFER, MSG_GET, nullptr), L"传送到文件出错", TWRC_XFERDONE);
}

bool LwTwain::transferNative(LwPackedBitmap& bitmap) {
    return callSource(DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET, &bitmap) == TWRC_XFERDONE && ! bitmap.empty();
}

void LwTwain::messageLoop() {
    while (state_ == State::SourceEnabled && ! quitRequested()) {
        TW_EVENT event;
        if (callSource(DG_CONTROL, DAT_EVENT, MSG_PROCESSEVENT, &event) == TWRC_DSEVENT)
            onTwainMessage(event);
        else
            std::this_thread::sleep_for(kEventPollInterval);
    }
}

void LwTwain::onTwainMessage(const TW_EVENT& event) {
    if (event.TWMessage == MSG_XFERREADY)
        onXferReady();
    else if (event.TWMessage == MSG_CLOSEDSREQ || event.TWMessage == MSG_CLOSEDSOK)
        disableDs();
}

TW_RESULT LwTwain::callManager(TW_ARGUMENT argument, TW_MESSAGE message, void* data) {
    return entry_(&app_, nullptr, DG_CONTROL, argument, message, data);
}

TW_RESULT LwTwain::callSource(TW_GROUP group, TW_ARGUMENT argument, TW_MESSAGE message, void* data) {
    return state_ >= State::SourceOpen ? entry_(&app_, &source_, group, argument, message, data) : TWRC_FAILURE;
}
