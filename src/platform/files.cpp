#include "platform/files.h"

#include <fcntl.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <utility>

#include "platform/encoding.h"

namespace fs = std::filesystem;

namespace {

constexpr mode_t kNewFileMode = 0666;  // less the user's mask

bool writeAll(int descriptor, std::string_view bytes) {
    while (! bytes.empty()) {
        const ssize_t written = TEMP_FAILURE_RETRY(::write(descriptor, bytes.data(), bytes.size()));
        if (written <= 0)
            return false;
        bytes.remove_prefix(written);
    }
    return true;
}

bool readAll(int descriptor, std::string& bytes) {
    struct stat status {};
    if (fstat(descriptor, &status) != 0 || ! S_ISREG(status.st_mode))
        return false;
    bytes.reserve(status.st_size);
    char block[1 << 16];
    ssize_t count = 0;
    while ((count = TEMP_FAILURE_RETRY(read(descriptor, block, sizeof block))) > 0)
        bytes.append(block, count);
    return count == 0;
}

// Leaves the reason in errno.
bool renameWithoutReplacing(const std::string& source, const std::string& target) {
    if (renameat2(AT_FDCWD, source.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    // Network and FUSE file systems may lack the flag; there, looking first is the best that can be done.
    struct stat status {};
    if (lstat(target.c_str(), &status) != 0)
        return rename(source.c_str(), target.c_str()) == 0;
    errno = EEXIST;
    return false;
}

LwPlacement failedPlacement() {
    return errno == EEXIST ? LwPlacement::TargetExists : LwPlacement::Failed;
}

void flushFolderOf(const std::wstring& path) {
    const int folder = open(fs::path(lwNativePath(path)).parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        fsync(folder);
        close(folder);
    }
}

std::string hiddenPathBeside(const std::string& path) {
    static std::atomic<unsigned> count = 0;
    return fs::path(path).replace_filename("." + std::to_string(getpid()) + "-" + std::to_string(++count) + ".part");
}

}  // namespace

void lwListFiles(std::vector<std::wstring>& files, const std::wstring& folder, const std::wstring& pattern) {
    files.clear();
    const std::string nativePattern = lwNativePath(pattern);
    std::error_code error;
    for (fs::directory_iterator entry(lwNativePath(folder), error), end; entry != end; entry.increment(error)) {
        const std::string name = entry->path().filename();
        if (! entry->is_directory(error) && fnmatch(nativePattern.c_str(), name.c_str(), FNM_CASEFOLD) == 0)
            files.push_back(folder + lwFromNativePath(name));
    }
    std::ranges::sort(files);
}

bool lwCreateDirectories(const std::wstring& path) {
    const fs::path folder = fs::path(lwNativePath(path)).parent_path();
    std::error_code error;
    fs::create_directories(folder, error);
    return folder.empty() || fs::is_directory(folder, error);
}

bool lwDeleteDirectory(const std::wstring& path) {
    // A trailing separator would make the system follow a link.
    const std::string folder = lwNativePath(path.substr(0, path.find_last_not_of(L'/') + 1));
    std::error_code error;
    return ! folder.empty() && fs::remove_all(folder, error) > 0 && ! error;
}

bool lwPathExists(const std::wstring& path) {
    std::error_code error;
    return fs::exists(fs::symlink_status(lwNativePath(path), error));
}

bool lwIsDirectory(const std::wstring& path) {
    std::error_code error;
    return fs::is_directory(lwNativePath(path), error);
}

bool lwIsReadableByEveryone(const std::wstring& path) {
    struct stat status {};
    return stat(lwNativePath(path).c_str(), &status) == 0 && (status.st_mode & S_IROTH);
}

bool lwDeleteFile(const std::wstring& path) {
    return unlink(lwNativePath(path).c_str()) == 0;
}

std::optional<std::string> lwReadFile(const std::wstring& path) {
    // Without O_NONBLOCK, a pipe that bears an image's name would hold the reader for ever.
    const int descriptor = open(lwNativePath(path).c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0)
        return std::nullopt;
    std::string bytes;
    const bool whole = readAll(descriptor, bytes);
    close(descriptor);
    return whole ? std::optional(std::move(bytes)) : std::nullopt;
}

bool lwAppendToFile(const std::wstring& path, std::string_view bytes) {
    const int descriptor = open(lwNativePath(path).c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, kNewFileMode);
    if (descriptor < 0)
        return false;
    const bool written = writeAll(descriptor, bytes);
    return close(descriptor) == 0 && written;
}

bool lwWriteFile(const std::wstring& path, std::string_view bytes, LwSync sync) {
    LwPendingFile file(path, sync);
    return file.write(bytes) && file.replaceTarget();
}

LwPlacement lwWriteNewFile(const std::wstring& path, std::string_view bytes, LwSync sync) {
    if (lwPathExists(path))
        return LwPlacement::TargetExists;
    LwPendingFile file(path, sync);
    return file.write(bytes) ? file.placeAsNew() : LwPlacement::Failed;
}

LwPlacement lwCopyFile(const std::wstring& source, const std::wstring& target, LwSync sync) {
    const std::optional<std::string> bytes = lwReadFile(source);
    return bytes ? lwWriteNewFile(target, *bytes, sync) : LwPlacement::Failed;
}

LwPlacement lwMoveFile(const std::wstring& source, const std::wstring& target) {
    if (renameWithoutReplacing(lwNativePath(source), lwNativePath(target)))
        return LwPlacement::Done;
    if (errno != EXDEV)
        return failedPlacement();
    if (const LwPlacement copied = lwCopyFile(source, target); copied != LwPlacement::Done)
        return copied;
    flushFolderOf(target);
    if (lwDeleteFile(source) || ! lwPathExists(source))
        return LwPlacement::Done;
    lwDeleteFile(target);
    return LwPlacement::Failed;
}

LwPendingFile::LwPendingFile(const std::wstring& path, LwSync sync) : path_(lwNativePath(path)), sync_(sync) {
    do {
        hiddenPath_ = hiddenPathBeside(path_);
        descriptor_ = open(hiddenPath_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, kNewFileMode);
    } while (descriptor_ < 0 && errno == EEXIST);
}

LwPendingFile::~LwPendingFile() {
    if (isOpen())
        close(descriptor_);
    unlink(hiddenPath_.c_str());
}

bool LwPendingFile::write(std::string_view bytes) {
    return isOpen() && writeAll(descriptor_, bytes);
}

bool LwPendingFile::replaceTarget() {
    return flush() && rename(hiddenPath_.c_str(), path_.c_str()) == 0;
}

LwPlacement LwPendingFile::placeAsNew() {
    if (! flush())
        return LwPlacement::Failed;
    return renameWithoutReplacing(hiddenPath_, path_) ? LwPlacement::Done : failedPlacement();
}

bool LwPendingFile::flush() {
    return isOpen() && (sync_ == LwSync::None || fdatasync(descriptor_) == 0) &&
           close(std::exchange(descriptor_, -1)) == 0;
}
