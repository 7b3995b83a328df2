// What the system tells about this process and its user.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

// The folder of the running program, with its trailing separator.
std::wstring qvGetModuleFolder();

// Without a trailing separator; empty on failure.
std::wstring qvGetLocalAppDataFolder();
std::wstring lwHomeFolder();

std::optional<std::string> lwEnvironmentValue(const std::string& name);
std::uint32_t lwCurrentThreadId();

// Goes to standard error when KARVO_DEBUG_LOG is set.
void lwDebugOutput(const std::wstring& text);
