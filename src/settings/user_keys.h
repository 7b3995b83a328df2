// The keys of "user.ini", each with how it is read into the settings record and written back.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/ini_file.h"
#include "settings/config.h"

enum class QvKeyWriter { Nobody, Assistant, BothPrograms };

struct QvUserKey {
    std::wstring section;
    std::wstring name;
    std::function<void(const LwIniFile&, const QvUserKey&)> read;
    std::function<std::wstring()> text;
    QvKeyWriter writer = QvKeyWriter::BothPrograms;
};

// The keys in the order in which they are written, bound to the fields of that record.
std::vector<QvUserKey> qvUserKeys(QvConfig& config);
