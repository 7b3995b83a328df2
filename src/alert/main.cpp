// karvo-alert TITLE TEXT DETAIL: the error box of a program that is too broken to show one itself.

#include <QApplication>
#include <QMessageBox>

int main(int argc, char* argv[]) {
    if (argc != 4)
        return 2;
    const QString title = QString::fromUtf8(argv[1]);
    const QString text = QString::fromUtf8(argv[2]) + QString::fromUtf8(argv[3]);

    int programOnly = 1;
    const QApplication application(programOnly, argv);
    QMessageBox box(QMessageBox::Critical, title, text);
    box.setTextFormat(Qt::PlainText);
    box.setTextInteractionFlags(Qt::TextSelectableByMouse);
    box.addButton("确定", QMessageBox::AcceptRole);
    box.exec();
    return 0;
}
