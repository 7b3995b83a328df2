#include "widgets/skin.h"

#include <opencv2/imgcodecs.hpp>

#include <QApplication>
#include <QFile>
#include <QIcon>
#include <QLabel>
#include <QLibraryInfo>
#include <QTranslator>
#include <QUiLoader>

#include "foundation/check.h"
#include "widgets/elided_label.h"
#include "widgets/wait_ring.h"

// A static library's resources are linked only when something names them, which Qt wants done outside any namespace.
static void linkSkinResources() {
    Q_INIT_RESOURCE(skin);
}

namespace {

constexpr int kBodyFontPixels = 14;

class LayoutLoader : public QUiLoader {
public:
    QWidget* createWidget(const QString& className, QWidget* parent, const QString& name) override {
        QWidget* own = nullptr;
        if (className == "QvWaitRing")
            own = new QvWaitRing(parent);
        else if (className == "QvElidedLabel")
            own = new QvElidedLabel(parent);
        else
            return QUiLoader::createWidget(className, parent, name);
        own->setObjectName(name);
        return own;
    }
};

QString skinPath(const char* name) {
    linkSkinResources();
    return QStringLiteral(":/skin/") + name;
}

QByteArray readSkinFile(const char* name) {
    QFile file(skinPath(name));
    return file.open(QFile::ReadOnly) ? file.readAll() : QByteArray();
}

// For the texts that Qt supplies: the file dialog, an edit's menu.
void installChineseTexts() {
    auto* translator = new QTranslator(qApp);
    if (translator->load("qtbase_zh_CN", QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(translator);
}

// The skin is light whatever the desktop's theme is.
QPalette lightPalette() {
    QPalette palette(QColor(0xF0F0F0), Qt::white);
    palette.setColor(QPalette::Highlight, QColor(0x3E82FE));
    palette.setColor(QPalette::HighlightedText, Qt::white);
    return palette;
}

}  // namespace

void qvApplySkin() {
    installChineseTexts();
    QApplication::setStyle("Fusion");
    QApplication::setPalette(lightPalette());
    QApplication::setFont(qvSkinFont("微软雅黑", kBodyFontPixels));
    QApplication::setWindowIcon(QIcon(skinPath("logo.svg")));
    qApp->setStyleSheet(QString::fromUtf8(readSkinFile("style.qss")));
}

QWidget* qvLoadLayout(const char* skinFile, QWidget* parent) {
    QFile file(skinPath(skinFile));
    LayoutLoader loader;
    loader.clearPluginPaths();
    QWidget* layout = file.open(QFile::ReadOnly) ? loader.load(&file, parent) : nullptr;
    QV_ASSERT(layout);
    for (QLabel* label : layout->findChildren<QLabel*>())
        label->setTextFormat(Qt::PlainText);
    return layout;
}

QFont qvSkinFont(const QString& family, int pixelHeight) {
    QFont font(QStringList{family, "Noto Sans CJK SC"});
    font.setPixelSize(pixelHeight);
    return font;
}

cv::Mat qvLoadPngImage() {
    QByteArray png = readSkinFile("delete_mark.png");
    if (png.isEmpty())
        return {};
    return cv::imdecode(cv::Mat(1, static_cast<int>(png.size()), CV_8UC1, png.data()), cv::IMREAD_UNCHANGED);
}
