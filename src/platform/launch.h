// Starting other programs. No shell is involved, so a name is never read as a command.
#pragma once

#include <functional>
#include <string>
#include <vector>

// The program is a path, or a bare name to be looked up in PATH. It outlives this process.
bool lwLaunch(const std::wstring& program, const std::vector<std::wstring>& arguments = {});

// Shows a file or a folder in the desktop's own viewer.
bool lwOpenInDesktop(const std::wstring& path);

// Tests put their own in place of the system's; an empty one restores it.
using LwLauncher = std::function<bool(const std::wstring& program, const std::vector<std::wstring>& arguments)>;
void lwSetLauncher(LwLauncher launcher);
