// The application's side of a TWAIN session, on one thread. A subclass transfers each image.
#pragma once

#include <atomic>
#include <string>

#include "platform/twain/twain.h"

// The manager that sessions talk to. While it is null, none can be opened.
extern std::atomic<DSMENTRYPROC> lwDsmEntry;

// An operation in the wrong state does nothing and returns false.
class LwTwain {
public:
    LwTwain() = default;
    LwTwain(const LwTwain&) = delete;
    LwTwain& operator=(const LwTwain&) = delete;
    virtual ~LwTwain();

    bool openDsm(LwTwainParent& parent);

    // MSG_GETDEFAULT, MSG_GETFIRST or MSG_USERSELECT.
    bool querySource(TW_MESSAGE message, TW_IDENTITY& identity);
    bool openDs(const TW_IDENTITY& wanted);

    TW_RESULT setCapability(TW_CAP capability, TW_ITEM_TYPE type, int value);
    bool setCompression(TW_COMPRESSION value);
    bool setImageMerge(TW_IMAGE_MERGE value);

    // Returns only when the source has delivered its last image or asks to be closed.
    bool enableDs();
    bool disableDs();
    void closeDs();

    // Closes whatever is open, whatever the source answers.
    TW_RESULT close();

protected:
    virtual bool onXferReady();

    // Transfers the one pending image. False drops all that remain.
    virtual bool transferImage() = 0;

    // Asked between images and while the source is silent.
    virtual bool quitRequested() const { return false; }

    bool transferToFile(const std::wstring& path, TW_FILE_FORMAT format);
    bool transferNative(LwPackedBitmap& bitmap);

    // The source failed between two images, so that some may be left in it.
    bool brokeOff() const { return brokeOff_; }

private:
    enum class State { Closed, ManagerOpen, SourceOpen, SourceEnabled };

    void messageLoop();
    void onTwainMessage(const TW_EVENT& event);
    TW_RESULT callManager(TW_ARGUMENT argument, TW_MESSAGE message, void* data);
    TW_RESULT callSource(TW_GROUP group, TW_ARGUMENT argument, TW_MESSAGE message, void* data);

    DSMENTRYPROC entry_ = nullptr;
    TW_IDENTITY app_;
    TW_IDENTITY source_;
    LwTwainParent* parent_ = nullptr;
    State state_ = State::Closed;
    bool brokeOff_ = false;
};
