// One cell of a grid: its text, its look and how it is edited.
#pragma once

#include <QColor>
#include <QFont>
#include <optional>
#include <string>
#include <vector>

enum LW_GRID_EDIT_TYPE {
    LW_GRID_EDIT_NONE,
    LW_GRID_EDIT_TEXT,
    LW_GRID_EDIT_COMBO,  // free text with suggestions
    LW_GRID_EDIT_LIST,   // one of the options
};

enum class LwGridEditEnd { Cancelled, Confirmed, FocusLost };

struct LwGridCell {
    std::wstring text;
    QColor background = Qt::white;
    QColor textColor = Qt::black;
    int format = Qt::AlignLeft | Qt::AlignVCenter;  // alignment flags, with Qt::TextWordWrap for several lines
    std::optional<QFont> font;                      // the grid's own font when empty
    LW_GRID_EDIT_TYPE editType = LW_GRID_EDIT_NONE;
    const std::vector<std::wstring>* options = nullptr;  // not owned
};
