#include "ui/dialogs/video_frame.h"

#include <QAudioOutput>
#include <QCoreApplication>
#include <QFile>
#include <QMediaPlayer>
#include <QVideoWidget>

#include "ui/dialogs/message_box.h"
#include "widgets/skinned_window.h"

namespace {

constexpr char kObjectName[] = "QvVideoFrame";

// Qt ends the program when it is asked for a player and has no back end, so it is not asked then.
bool hasMediaBackEnd() {
    const auto holdsOne = [](const QString& folder) {
        return QFile::exists(folder + "/multimedia/libffmpegmediaplugin.so");
    };
    return std::ranges::any_of(QCoreApplication::libraryPaths(), holdsOne);
}

class QvVideoFrame : public QvSkinnedWindow {
public:
    explicit QvVideoFrame(QWidget& parent) : QvSkinnedWindow("video_frame.xml", &parent, Qt::Window) {
        setObjectName(kObjectName);
        // It is deleted a little later, and must not be found in between.
        connect(this, &QDialog::finished, this, [this] { setObjectName({}); });
        setAttribute(Qt::WA_DeleteOnClose);
        centre();
        show();
    }

    void play(const std::string& address) {
        if (! player_ && hasMediaBackEnd())
            player_ = new QMediaPlayer(this);
        if (! player_ || ! player_->isAvailable())
            return qvShowPlainMessageBox(*this, L"您的系统缺少媒体播放器组件，无法播放视频！");
        if (address.empty())
            return player_->setSource({});
        if (! player_->videoOutput())
            attachOutputs();
        player_->setSource(QUrl::fromUserInput(QString::fromStdString(address)));
        player_->play();
    }

private:
    // Not before there is something to play: they take hold of the sound device and the graphics driver.
    void attachOutputs() {
        auto* view = new QVideoWidget;
        place("player", *view);
        player_->setVideoOutput(view);
        player_->setAudioOutput(new QAudioOutput(player_));
    }

    QMediaPlayer* player_ = nullptr;
};

}  // namespace

// Qt would pick GStreamer, and crashes when that lacks its plug-ins. The FFmpeg back end brings all that it needs.
void qvChooseMediaBackEnd() {
    qputenv("QT_MEDIA_BACKEND", "ffmpeg");
}

void qvShowVideo(QWidget& parent, const std::string& address) {
    auto* open = static_cast<QvVideoFrame*>(parent.findChild<QDialog*>(kObjectName));
    (open ? open : new QvVideoFrame(parent))->play(address);
}
