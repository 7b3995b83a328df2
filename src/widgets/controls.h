// Finds the controls of a loaded layout by name, and ties commands and hand-made views to them.
#pragma once

#include <QString>
#include <QWidget>
#include <functional>
#include <initializer_list>
#include <string>

inline QString qvToQt(const std::wstring& text) {
    return QString::fromStdWString(text);
}

// A base for whatever owns part of a layout. It is built before the owner's members, so they bind where they
// are declared: `QLabel* const uiStatusLabel = bind<QLabel>("StatusLabel");`
class QvControls {
public:
    explicit QvControls(QWidget& layoutRoot) : root_(layoutRoot) {}

    // A control that the layout lacks is a fatal check.
    template <class Control = QWidget>
    Control* bind(const char* name) const {
        auto* found = root_.findChild<Control*>(QLatin1String(name));
        if (! found)
            reportMissing(name);
        return found;
    }

protected:
    void onClick(const char* button, const std::function<void()>& command) const;
    void onClick(std::initializer_list<const char*> buttons, const std::function<void()>& command) const;

    void setLabel(const char* label, const std::wstring& text) const;
    void showControls(std::initializer_list<const char*> controls, bool visible) const;
    void enableControls(std::initializer_list<const char*> controls, bool enabled) const;

    // The view fills the placeholder from now on. The placeholder becomes its Qt parent, so a view that is
    // a member must go before the layout does; members of a window and of its pages do.
    void place(const char* placeholder, QWidget& view) const;

private:
    [[noreturn]] static void reportMissing(const char* name);

    QWidget& root_;
};

// Changes a property that the style sheet selects on, and restyles the control.
void qvSetStyleState(QWidget& control, const char* property, const QVariant& value);
