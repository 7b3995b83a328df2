// Lets the operator choose among the scanners that are attached.
#pragma once

#include <optional>
#include <string>
#include <vector>

class QWidget;

// Modal. The index of the chosen name, or nothing when the operator cancels.
std::optional<size_t> qvShowSelectSourceDialog(QWidget& parent, const std::vector<std::wstring>& names,
                                               size_t preselected);
