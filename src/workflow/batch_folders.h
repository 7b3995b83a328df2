// A batch on disk: its folder in the paper folder, the three folders that sort its images, and its log.
#pragma once

#include <string>
#include <vector>

#include "workflow/work_task.h"

inline constexpr wchar_t kTemporaryTaskName[] = L"临时任务";
inline constexpr wchar_t kUploadedFolderName[] = L"已上传";

// Opens an empty batch in the paper folder's sub-folder `name`.
void qvBeginTask(bool temporary, const std::wstring& name);

// Creates whichever of the folders is missing.
void qvSetTaskFolders(const std::wstring& folder);

// Names a temporary batch after its marking kind, start time and size. No job may be using its files.
void qvRenameTaskFolder();

// Moves an image that lies in the program's folders and copies any other, so the operator's own files stay
// where they are. A name that is taken gets a distinct one. On failure nothing changes.
bool qvMovePaperToFolder(QvWorkTaskItem& item, const std::wstring& folder);

// The same for a stored item that no job is working on.
void qvMoveItemToFolder(unsigned index, const std::wstring& folder);

bool qvIsPathUnder(const std::wstring& path, const std::wstring& folder);

// The files directly in the folder whose extensions say that they are images, sorted by name.
std::vector<std::wstring> qvListImages(const std::wstring& folder);

// Deletes the folder of the temporary batch, unless a failed rename has left sheets in it.
void qvDeleteTemporaryTaskFolder();
