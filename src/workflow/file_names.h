// Names for files that must neither replace another nor lead out of their folder.
#pragma once

#include <functional>
#include <string>

#include "platform/files.h"

// For a name that comes from the service or the bucket. Never empty.
std::wstring qvPlainFileName(std::wstring name);

// The folder followed by the name or, where "001.jpg" is taken, by "001_2.jpg", "001_3.jpg" and so on. A path is
// taken when a file or folder is there, unless the caller keeps its own account.
std::wstring qvUnusedPath(const std::wstring& folder, const std::wstring& name,
                          const std::function<bool(const std::wstring&)>& isTaken = lwPathExists);
