// Files and folders. Whatever is written appears whole or not at all, even if the process is killed.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Fills the list with folder + name of each file directly in the folder, sorted by name. The folder ends with its
// separator; the pattern ("*.jpg") ignores case.
void lwListFiles(std::vector<std::wstring>& files, const std::wstring& folder, const std::wstring& pattern);

// Creates the missing folders before the last separator of the path.
bool lwCreateDirectories(const std::wstring& path);

// Deletes the folder with all that it holds. A symbolic link is removed, never followed.
bool lwDeleteDirectory(const std::wstring& path);

bool lwPathExists(const std::wstring& path);
bool lwIsDirectory(const std::wstring& path);
bool lwIsReadableByEveryone(const std::wstring& path);
bool lwDeleteFile(const std::wstring& path);

std::optional<std::string> lwReadFile(const std::wstring& path);
bool lwAppendToFile(const std::wstring& path, std::string_view bytes);

// Whether writing waits for the disk, so that a power cut cannot undo it. What can be made again need not wait.
enum class LwSync { ToDisk, None };

// Replaces the file, or leaves it as it was.
bool lwWriteFile(const std::wstring& path, std::string_view bytes, LwSync sync = LwSync::ToDisk);

enum class LwPlacement { Done, TargetExists, Failed };

// These never replace anything. A move of a file also works across file systems, where the source goes only once
// the copy is on the disk; a folder can only be renamed.
LwPlacement lwWriteNewFile(const std::wstring& path, std::string_view bytes, LwSync sync = LwSync::ToDisk);
LwPlacement lwCopyFile(const std::wstring& source, const std::wstring& target, LwSync sync = LwSync::ToDisk);
LwPlacement lwMoveFile(const std::wstring& source, const std::wstring& target);

// A file that is written under a hidden name beside its path, and is deleted unless it is put in place.
class LwPendingFile {
public:
    explicit LwPendingFile(const std::wstring& path, LwSync sync = LwSync::ToDisk);
    ~LwPendingFile();
    LwPendingFile(const LwPendingFile&) = delete;
    LwPendingFile& operator=(const LwPendingFile&) = delete;

    bool isOpen() const { return descriptor_ >= 0; }
    bool write(std::string_view bytes);
    bool replaceTarget();
    LwPlacement placeAsNew();

private:
    bool flush();

    std::string path_;
    LwSync sync_;
    std::string hiddenPath_;
    int descriptor_ = -1;
};
