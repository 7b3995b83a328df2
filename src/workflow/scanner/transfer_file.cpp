#include "workflow/scanner/transfer_file.h"

#include <optional>
#include <string_view>
#include <vector>

#include "foundation/log.h"
#include "foundation/paths.h"
#include "foundation/time.h"
#include "platform/files.h"
#include "workflow/file_names.h"

using namespace std::string_view_literals;

namespace {

constexpr wchar_t kPrefix[] = L"qv";
constexpr wchar_t kExtension[] = L".tmp";

struct ImageKind {
    std::string_view signature;
    const wchar_t* extension;
};

// The formats that a source may be asked to transfer in. The first is the scans' own.
constexpr ImageKind kImageKinds[] = {
    {"\xFF\xD8\xFF"sv, L".jpg"}, {"\x89PNG"sv, L".png"}, {"BM"sv, L".bmp"}, {"II*\0"sv, L".tif"}, {"MM\0*"sv, L".tif"},
};

// Bytes of no known kind cannot be a sheet that anyone adds, but they are not ours to throw away either.
const wchar_t* extensionOf(std::string_view bytes) {
    for (const ImageKind& kind : kImageKinds) {
        if (bytes.starts_with(kind.signature))
            return kind.extension;
    }
    return kImageKinds[0].extension;
}

// The name of the scan that it would have become.
std::wstring keptName(const std::wstring& path, std::string_view bytes) {
    std::wstring stem = lwFileStem(path);
    if (stem.starts_with(kPrefix) && stem.size() > std::size(kPrefix) - 1)
        stem.erase(0, std::size(kPrefix) - 1);
    return stem + extensionOf(bytes);
}

void keepTransferFile(const std::wstring& path, const std::wstring& reason) {
    const std::optional<std::string> bytes = lwReadFile(path);
    if (bytes && bytes->empty()) {
        lwDeleteFile(path);
        return;
    }
    if (! bytes && ! lwPathExists(path))
        return;
    const std::wstring folder = lwDirName(path);
    const std::wstring name = keptName(path, bytes.value_or(""));
    // Another file may take the name between the look and the move.
    std::wstring target;
    LwPlacement placement = LwPlacement::TargetExists;
    while (placement == LwPlacement::TargetExists) {
        target = qvUnusedPath(folder, name);
        placement = lwMoveFile(path, target);
    }
    if (placement == LwPlacement::Done)
        qvLog(L"扫描图片未加入任务（" + reason + L"），已保留为: " + target);
    else
        qvLog(L"错误：扫描图片未加入任务（" + reason + L"），也无法改名保留: " + path);
}

}  // namespace

std::wstring qvNewTransferFilePath(const std::wstring& scanFolder) {
    return scanFolder + kPrefix + qvUniqueName() + kExtension;
}

void QvTransferFile::letGo() {
    if (! path_.empty())
        lwDeleteFile(std::exchange(path_, {}));
}

void QvTransferFile::keep(const std::wstring& reason) {
    if (! path_.empty())
        keepTransferFile(std::exchange(path_, {}), reason);
}

void qvKeepLeftoverTransferFiles(const std::wstring& scanFolder) {
    if (scanFolder.empty())
        return;
    std::vector<std::wstring> files;
    lwListFiles(files, lwWithTrailingBackslash(scanFolder), kPrefix + std::wstring(L"*") + kExtension);
    for (const std::wstring& file : files)
        keepTransferFile(file, L"上次扫描未正常结束");
}
