#include "workflow/batch_folders.h"

#include <algorithm>
#include <array>
#include <cwctype>
#include <functional>

#include "foundation/format.h"
#include "foundation/log.h"
#include "foundation/paths.h"
#include "foundation/time.h"
#include "platform/files.h"
#include "settings/config.h"
#include "workflow/batch_log.h"
#include "workflow/file_names.h"
#include "workflow/marking_kind.h"
#include "workflow/standard_paper.h"

namespace {

struct SubFolder {
    std::wstring QvWorkTask::*path;
    const wchar_t* name;
};

constexpr std::array kSubFolders{SubFolder{&QvWorkTask::pendingFolder, L"待处理"},
                                 SubFolder{&QvWorkTask::uploadedFolder, kUploadedFolderName},
                                 SubFolder{&QvWorkTask::abnormalFolder, L"异常卷"}};

std::wstring inPaperFolder(const std::wstring& name) {
    return lwWithTrailingBackslash(lwWithTrailingBackslash(qvConfig.get().paperFolder) + name);
}

std::wstring finalTaskName() {
    const LwCalendarTime start = lwLocalTime(qvWorkTask.startTimeMs);
    return qvMarkingKind(qvExamInfo.get().markingMode).folderName +
           qvFormatWstring(L"%04d年%02d月%02d日%02d时%02d分%02d秒_数%d", start.year, start.month, start.day, start.hour,
                           start.minute, start.second, qvWorkTask.taskArray.size());
}

void followRename(std::wstring& path, const std::wstring& oldFolder, const std::wstring& newFolder) {
    if (qvIsPathUnder(path, oldFolder))
        path.replace(0, oldFolder.size(), newFolder);
}

bool isImageFile(const std::wstring& path) {
    static constexpr std::array kExtensions{L".jpg", L".jpeg", L".jpe", L".png", L".bmp", L".dib", L".tif", L".tiff"};
    std::wstring extension = lwFileExtension(path);
    std::ranges::transform(extension, extension.begin(),
                           [](wchar_t c) { return static_cast<wchar_t>(std::towlower(c)); });
    return std::ranges::find(kExtensions, extension) != kExtensions.end();
}

// A scan and a file in the batch's folder stay ours even when the settings have since named other folders.
bool isOurs(const QvWorkTaskItem& item) {
    const QvConfig config = qvConfig.get();
    const std::array folders{config.paperFolder, config.scanFolder, qvWorkTask.read(&QvWorkTask::taskFolder)};
    return item.scanned || std::ranges::any_of(folders, [&](const std::wstring& folder) {
               return ! folder.empty() && qvIsPathUnder(item.imagePath, folder);
           });
}

}  // namespace

void qvBeginTask(bool temporary, const std::wstring& name) {
    const LwMutexLocker locker(qvWorkTask.lock);
    qvWorkTask.temporary = temporary;
    qvWorkTask.startTimeMs = qvNowMs();
    qvWorkTask.resetCounters();
    qvWorkTask.taskArray.clear();
    qvSetTaskFolders(inPaperFolder(name));
    qvLogToBatchFolder(false);
    qvLogBatchHeader(qvConfig.get());
}

void qvSetTaskFolders(const std::wstring& folder) {
    const LwMutexLocker locker(qvWorkTask.lock);
    qvWorkTask.taskFolder = lwWithTrailingBackslash(folder);
    for (const auto& [path, name] : kSubFolders) {
        qvWorkTask.*path = lwWithTrailingBackslash(qvWorkTask.taskFolder + name);
        lwCreateDirectories(qvWorkTask.*path);
    }
}

void qvRenameTaskFolder() {
    const LwMutexLocker locker(qvWorkTask.lock);
    if (! qvWorkTask.temporary || qvWorkTask.taskFolder.empty())
        return;
    const std::wstring oldFolder = qvWorkTask.taskFolder;
    const std::wstring newFolder = inPaperFolder(finalTaskName());
    if (newFolder == oldFolder ||
        lwMoveFile(lwWithoutTrailingSlash(oldFolder), lwWithoutTrailingSlash(newFolder)) != LwPlacement::Done)
        return;
    qvSetLogFile(newFolder + lwFileName(qvGetLogFile()));
    for (QvWorkTaskItem& item : qvWorkTask.taskArray) {
        followRename(item.imagePath, oldFolder, newFolder);
        followRename(item.resultImagePath, oldFolder, newFolder);
    }
    qvSetTaskFolders(newFolder);
}

bool qvMovePaperToFolder(QvWorkTaskItem& item, const std::wstring& folder) {
    const std::wstring destination = lwWithTrailingBackslash(folder);
    if (lwDirName(item.imagePath) == destination)
        return true;
    const bool ours = isOurs(item);
    // Another worker may take the name between the look and the move.
    LwPlacement placement = LwPlacement::TargetExists;
    while (placement == LwPlacement::TargetExists) {
        const std::wstring target = qvUnusedPath(destination, lwFileName(item.imagePath));
        placement = ours ? lwMoveFile(item.imagePath, target) : lwCopyFile(item.imagePath, target, LwSync::None);
        if (placement == LwPlacement::Done)
            item.imagePath = target;
    }
    return placement == LwPlacement::Done;
}

void qvMoveItemToFolder(unsigned index, const std::wstring& folder) {
    QvWorkTaskItem item = qvWorkTask.item(index);
    qvMovePaperToFolder(item, folder);
    // Only the path goes back: a stop may have cancelled the item meanwhile.
    const LwMutexLocker locker(qvWorkTask.lock);
    qvWorkTask.taskArray[index].imagePath = item.imagePath;
}

bool qvIsPathUnder(const std::wstring& path, const std::wstring& folder) {
    const std::wstring prefix = lwWithTrailingBackslash(folder);
    return path.size() > prefix.size() && path.starts_with(prefix);
}

std::vector<std::wstring> qvListImages(const std::wstring& folder) {
    std::vector<std::wstring> files;
    lwListFiles(files, lwWithTrailingBackslash(folder), L"*");
    std::erase_if(files, std::not_fn(isImageFile));
    return files;
}

void qvDeleteTemporaryTaskFolder() {
    const std::wstring folder = inPaperFolder(kTemporaryTaskName);
    const auto holdsImages = [&](const SubFolder& sub) { return ! qvListImages(folder + sub.name).empty(); };
    if (qvListImages(folder).empty() && std::ranges::none_of(kSubFolders, holdsImages))
        lwDeleteDirectory(folder);
}
