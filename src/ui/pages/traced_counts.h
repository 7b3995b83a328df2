// The check by counting: the operator types how many choice questions and score boxes the sheet has, and
// while doing so sees a mosaic of those that were found.
#pragma once

#include <QLineEdit>

#include "ui/editor/editor_page.h"

struct QvQuestionTotals {
    explicit QvQuestionTotals(const QvPaperInfo& paper);

    int objective = 0;
    int other = 0;
    double fullScore = 0;
};

class QvTracedCounts : public QvStepPage {
public:
    QvTracedCounts(QvPageHost& pageHost, QvEditorPage& editor);

    void clear();
    void update();

    // What keeps the upload from starting; empty when both counts are right.
    std::wstring firstFault() const;

protected:
    bool eventFilter(QObject* edit, QEvent* event) override;

private:
    void showCountError(const QLineEdit& edit, const char* errorLabel, const wchar_t* kind, int found);
    void showMosaic(bool shown);

    QvEditorPage& editor_;
    QLineEdit* const uiTradChoiceQuestionNumEdit = bind<QLineEdit>("TradChoiceQuestionNumEdit");
    QLineEdit* const uiTradScoreBoxNumEdit = bind<QLineEdit>("TradScoreBoxNumEdit");
};
