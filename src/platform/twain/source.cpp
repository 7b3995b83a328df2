#include "platform/twain/source.h"

#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "platform/files.h"
#include "platform/twain/front_on_top.h"
#include "platform/twain/sane_reader.h"

namespace {

// A bitmap file is this header followed by the packed bitmap.
constexpr int kBitmapFileHeaderBytes = 14;

const char* extensionOf(TW_FILE_FORMAT format) {
    switch (format) {
        case TWFF_TIFF: return ".tif";
        case TWFF_BMP: return ".bmp";
        case TWFF_JFIF: return ".jpg";
        case TWFF_PNG: return ".png";
    }
    return nullptr;
}

void turn(cv::Mat& image, int degrees) {
    constexpr cv::RotateFlags kQuarterTurns[] = {cv::ROTATE_90_CLOCKWISE, cv::ROTATE_180,
                                                 cv::ROTATE_90_COUNTERCLOCKWISE};
    if (const int quarters = (degrees / 90 % 4 + 4) % 4; quarters != 0)
        cv::rotate(image, image, kQuarterTurns[quarters - 1]);
}

bool encode(const cv::Mat& image, const char* extension, int jpegQuality, std::vector<std::uint8_t>& bytes) {
    try {
        return ! image.empty() && cv::imencode(extension, image, bytes, {cv::IMWRITE_JPEG_QUALITY, jpegQuality});
    } catch (const cv::Exception&) {  // too large for the format
        return false;
    }
}

}  // namespace

TW_RESULT LwSaneSource::call(TW_ARGUMENT argument, TW_MESSAGE message, void* data) {
    switch (argument) {
        case DAT_CAPABILITY: return setCapability(*static_cast<TW_CAPABILITY*>(data));
        case DAT_USERINTERFACE: return message == MSG_ENABLEDS ? enable() : disable();
        case DAT_EVENT: return nextEvent(*static_cast<TW_EVENT*>(data));
        case DAT_IMAGEFILEXFER: return transferToFile();
        case DAT_IMAGENATIVEXFER: return transferBitmap(*static_cast<LwPackedBitmap*>(data));
        case DAT_PENDINGXFERS:
            if (message == MSG_RESET)
                transferLimit_ = 0;
            return endTransfer(*static_cast<TW_PENDINGXFERS*>(data));
        case DAT_SETUPFILEXFER:
            file_ = *static_cast<TW_SETUPFILEXFER*>(data);
            return extensionOf(file_.Format) ? TWRC_SUCCESS : TWRC_FAILURE;
        default: return TWRC_FAILURE;
    }
}

// Only noted here: the device is set up in one go, in the order that its options depend on each other.
TW_RESULT LwSaneSource::setCapability(const TW_CAPABILITY& capability) {
    const int value = static_cast<std::int16_t>(capability.Container.Item);
    switch (capability.Cap) {
        case ICAP_PIXELTYPE: wishes_.color = value == TWPT_RGB; break;
        case ICAP_XRESOLUTION:
        case ICAP_YRESOLUTION: wishes_.dpi = value; break;
        case CAP_AUTOFEED: wishes_.feeder = value != 0; break;
        case CAP_DUPLEXENABLED: wishes_.duplex = value != 0; break;
        case ICAP_AUTOMATICDESKEW: wishes_.deskew = value != 0; break;
        case ICAP_AUTOMATICBORDERDETECTION: wishes_.crop = value != 0; break;
        case ICAP_SUPPORTEDSIZES: wishes_.paperSize = value; break;
        case ICAP_ROTATION: rotation_ = value; break;
        case ICAP_IMAGEMERGE: mergeFaces_ = value == TWIM_FRONTONTOP; break;
        case CAP_XFERCOUNT: transferLimit_ = value; break;
        case ICAP_JPEGQUALITY: jpegQuality_ = value; break;
        case ICAP_COMPRESSION: break;  // follows from the file format
        default: return TWRC_FAILURE;
    }
    return TWRC_SUCCESS;
}

TW_RESULT LwSaneSource::enable() {
    setup_ = lwSetUpSaneDevice(handle_, wishes_);
    enabled_ = true;
    scanned_ = 0;
    return TWRC_SUCCESS;
}

TW_RESULT LwSaneSource::disable() {
    sane_cancel(handle_);
    enabled_ = false;
    image_.release();
    return TWRC_SUCCESS;
}

TW_RESULT LwSaneSource::nextEvent(TW_EVENT& event) {
    if (! enabled_)
        return TWRC_NOTDSEVENT;
    event.TWMessage = scanNext() ? MSG_XFERREADY : MSG_CLOSEDSREQ;
    return TWRC_DSEVENT;
}

TW_RESULT LwSaneSource::endTransfer(TW_PENDINGXFERS& pending) {
    pending.Count = scanNext() ? kTwainUnknownCount : 0;
    return TWRC_SUCCESS;
}

TW_RESULT LwSaneSource::transferToFile() const {
    const char* extension = extensionOf(file_.Format);
    std::vector<std::uint8_t> bytes;
    const bool written = extension && encode(image_, extension, jpegQuality_, bytes) &&
                         lwWriteFile(file_.FileName, {reinterpret_cast<const char*>(bytes.data()), bytes.size()});
    return written ? TWRC_XFERDONE : TWRC_FAILURE;
}

TW_RESULT LwSaneSource::transferBitmap(LwPackedBitmap& bitmap) const {
    if (! encode(image_, extensionOf(TWFF_BMP), jpegQuality_, bitmap))
        return TWRC_FAILURE;
    bitmap.erase(bitmap.begin(), bitmap.begin() + kBitmapFileHeaderBytes);
    return TWRC_XFERDONE;
}

bool LwSaneSource::scanNext() {
    image_.release();
    // A flat bed never runs out of paper: it would scan the same sheet for ever.
    if ((transferLimit_ >= 0 && scanned_ >= transferLimit_) || (scanned_ > 0 && ! setup_.feeder))
        return false;
    ++scanned_;
    cv::Mat front;
    cv::Mat back;
    if (const SANE_Status status = scanFace(front); status != SANE_STATUS_GOOD)
        return status != SANE_STATUS_NO_DOCS;
    // From a one-sided feeder, the next image would be another pupil's sheet.
    if (! mergeFaces_ || ! setup_.duplex)
        image_ = front;
    else if (scanFace(back) == SANE_STATUS_GOOD)
        image_ = lwFrontOnTop(front, back);
    return true;
}

SANE_Status LwSaneSource::scanFace(cv::Mat& face) const {
    const SANE_Status status = lwScanSaneImage(handle_, face);
    if (status != SANE_STATUS_GOOD)
        return status;
    if (setup_.dpi > 0 && wishes_.dpi > 0 && setup_.dpi != wishes_.dpi) {
        const double scale = wishes_.dpi / setup_.dpi;
        cv::resize(face, face, {cvCeil(face.cols * scale), cvCeil(face.rows * scale)}, 0, 0, cv::INTER_AREA);
    }
    turn(face, rotation_);
    return status;
}
