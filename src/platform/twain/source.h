// A SANE device as a TWAIN source. It does itself what drivers lack: turning, merging the two faces, counting and
// writing files.
#pragma once

#include <opencv2/core/mat.hpp>

#include "platform/twain/sane_setup.h"
#include "platform/twain/twain.h"

class LwSaneSource {
public:
    // Takes over the open handle.
    explicit LwSaneSource(SANE_Handle handle) : handle_(handle) {}
    ~LwSaneSource() { sane_close(handle_); }
    LwSaneSource(const LwSaneSource&) = delete;
    LwSaneSource& operator=(const LwSaneSource&) = delete;

    TW_RESULT call(TW_ARGUMENT argument, TW_MESSAGE message, void* data);

private:
    TW_RESULT setCapability(const TW_CAPABILITY& capability);
    TW_RESULT enable();
    TW_RESULT disable();
    TW_RESULT nextEvent(TW_EVENT& event);
    TW_RESULT endTransfer(TW_PENDINGXFERS& pending);
    TW_RESULT transferToFile() const;
    TW_RESULT transferBitmap(LwPackedBitmap& bitmap) const;

    // False when the job is over. A failure leaves the image empty and counts as pending, so that its transfer
    // fails and the application can tell a jam from an empty feeder.
    bool scanNext();
    SANE_Status scanFace(cv::Mat& face) const;

    SANE_Handle handle_;
    LwScanWishes wishes_;
    LwScanSetup setup_;
    int rotation_ = 0;  // degrees, clockwise
    bool mergeFaces_ = false;
    int transferLimit_ = -1;  // negative: until the feeder is empty
    int jpegQuality_ = 90;
    TW_SETUPFILEXFER file_;

    bool enabled_ = false;
    int scanned_ = 0;
    cv::Mat image_;
};
