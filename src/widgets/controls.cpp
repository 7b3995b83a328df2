#include "widgets/controls.h"

#include <QAbstractButton>
#include <QLabel>
#include <QStyle>
#include <QVBoxLayout>
#include <QVariant>

#include "foundation/check.h"

void QvControls::onClick(const char* button, const std::function<void()>& command) const {
    auto* control = bind<QAbstractButton>(button);
    QObject::connect(control, &QAbstractButton::clicked, control, command);
}

void QvControls::onClick(std::initializer_list<const char*> buttons, const std::function<void()>& command) const {
    for (const char* button : buttons)
        onClick(button, command);
}

void QvControls::setLabel(const char* label, const std::wstring& text) const {
    bind<QLabel>(label)->setText(qvToQt(text));
}

void QvControls::showControls(std::initializer_list<const char*> controls, bool visible) const {
    for (const char* control : controls)
        bind(control)->setVisible(visible);
}

void QvControls::enableControls(std::initializer_list<const char*> controls, bool enabled) const {
    for (const char* control : controls)
        bind(control)->setEnabled(enabled);
}

void QvControls::place(const char* placeholder, QWidget& view) const {
    QWidget* holder = bind(placeholder);
    if (! holder->layout()) {
        // The margin leaves the placeholder's border in sight.
        (new QVBoxLayout(holder))->setContentsMargins(1, 1, 1, 1);
    }
    view.setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    holder->layout()->addWidget(&view);
}

void QvControls::reportMissing(const char* name) {
    const std::wstring member = L"this->ui" + QString::fromLatin1(name).toStdWString();
    qvAssertFailed(member, L"" __FILE__, __LINE__);
}

void qvSetStyleState(QWidget& control, const char* property, const QVariant& value) {
    if (control.property(property) == value)
        return;
    control.setProperty(property, value);
    control.style()->unpolish(&control);
    control.style()->polish(&control);
    control.update();
}
