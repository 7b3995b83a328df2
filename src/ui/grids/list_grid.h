// What the read-only lists share: a fixed header, selection by rows, and one column that takes up the spare width.
#pragma once

#include <initializer_list>
#include <span>

#include "widgets/grid_ctl.h"

struct QvListColumn {
    const wchar_t* header;
    int width;  // pixels
};

class QvListGrid : public LwGridCtl {
protected:
    static constexpr int kNoFlexibleColumn = -1;

    QvListGrid(std::span<const QvListColumn> columns, int flexibleColumn);

    void setRowTexts(int row, std::initializer_list<std::wstring> texts);
    void centreRow(int row);

    void fitColumns() override;

private:
    int flexibleColumn_;
};
