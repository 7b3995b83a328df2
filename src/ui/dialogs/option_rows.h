// The rows of the options dialog. Each says how its setting is shown and how what is shown is stored.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "settings/config.h"

// An edit has no items. A combo shows one of its items, or none for a value that it does not know.
struct QvOptionEditor {
    std::vector<std::wstring> items;
    std::function<std::wstring()> show;
    std::function<void(const std::wstring&)> store;
    const char* freeTextName = nullptr;  // the items are only suggestions for an edit of this name
};

struct QvOptionRow {
    const char* label;
    const char* name;
    QvOptionEditor editor;
    const char* hint = nullptr;  // only advanced options have one
};

// Bound to the fields of that record.
std::vector<QvOptionRow> qvOptionRows(QvConfig& config);
