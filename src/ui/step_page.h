// What a step page is, and the little that it may ask of the main window.
#pragma once

#include <QObject>
#include <string>

#include "widgets/controls.h"

// The pages of "StepTabLayout", in its order.
enum class QvPage { Loading, Scan, ExamCheck, ExamList, Position, TracedCheck, Editor, Upload, Finish, MixedFinish };

class QvPageHost {
public:
    virtual QWidget& frame() = 0;

    // Shows a page without changing the work step.
    virtual void selectPage(QvPage page) = 0;
    // Goes to the first page of the examination list, with the grades asked for again.
    virtual void backToExamList() = 0;
    virtual bool isFullScreen() const = 0;
    virtual void setFullScreen(bool full) = 0;

protected:
    ~QvPageHost() = default;
};

// A page binds its own controls and wires its own commands when it is built.
class QvStepPage : public QObject, public QvControls {
protected:
    explicit QvStepPage(QvPageHost& pageHost) : QvControls(pageHost.frame()), host(pageHost) {}

    // The work that is posted next closes it.
    void showWaitBox() const;
    void showWarning(const std::wstring& text) const;

    QvPageHost& host;
};
