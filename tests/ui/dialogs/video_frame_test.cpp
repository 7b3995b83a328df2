#include "ui/dialogs/video_frame.h"

#include "ui/window_fixture.h"

namespace {

class VideoFrame : public WindowFixture {
protected:
    static void SetUpTestSuite() { qvChooseMediaBackEnd(); }
    QList<QDialog*> videoWindows() const { return window->findChildren<QDialog*>("QvVideoFrame"); }
};

}  // namespace

TEST_F(VideoFrame, ThereIsOneAtATimeAndItCanBeOpenedAgain) {
    startProgram();
    for (int round = 0; round < 2; ++round) {
        click("ScanDemoButtom");
        qvShowVideo(*window, "/no/such/video.mp4");
        ASSERT_EQ(videoWindows().size(), 1);
        EXPECT_EQ(boxText(), L"");
        click(*videoWindows().front()->findChild<QWidget*>("closebtn"));
        EXPECT_TRUE(videoWindows().empty());
    }
}

TEST_F(VideoFrame, WarnsWhereNoPlayerIsToBeHad) {
    startProgram();
    const QStringList plugInFolders = QApplication::libraryPaths();
    QApplication::setLibraryPaths({});
    click("ScanDemoButtom");
    QApplication::setLibraryPaths(plugInFolders);
    EXPECT_EQ(boxText(), L"您的系统缺少媒体播放器组件，无法播放视频！");
}
