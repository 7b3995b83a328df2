// Names for files that must neither replace another nor lead out of their folder.
#pragma once

#include <string>

// For a name that comes from the service or the bucket. Never empty.
std::wstring qvPlainFileName(std::wstring name);

// The folder followed by the name or, where "001.jpg" is taken, by "001_2.jpg", "001_3.jpg" and so on.
std::wstring qvUnusedPath(const std::wstring& folder, const std::wstring& name);
