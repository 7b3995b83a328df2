// The installer of an update. Neither the service nor the download is trusted, only the installation's key.
#pragma once

#include <functional>
#include <string>

// A plain file name, whatever the URL.
std::wstring qvInstallerFileName(const std::string& url);

// True when the version is newer than this program's, the file arrived and the URL + ".sig" holds the signature,
// under the key, of that version, the file's name and its bytes; else no file is left.
// Progress is told in whole percent, each figure once, and only when the size is known.
bool qvDownloadInstaller(const std::string& url, const std::wstring& version, const std::wstring& path,
                         const std::string& publicKey, const std::function<void(int percent)>& onProgress);

// Runs a program or a script; hands anything else, such as a package, to the desktop.
bool qvLaunchInstaller(const std::wstring& path);
