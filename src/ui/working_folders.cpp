#include "ui/working_folders.h"

#include <QMessageBox>

#include "foundation/paths.h"
#include "ui/dialogs/config_dialog.h"
#include "workflow/apply_config.h"

namespace {

bool makeFolder(QWidget& parent, const std::wstring& folder, const char* complaint) {
    if (! folder.empty() && lwCreateDirectories(folder))
        return true;
    // A plain box, without an icon: the complaint itself says what to do next.
    QMessageBox box(QMessageBox::NoIcon, "错误", complaint, QMessageBox::Ok, &parent);
    box.exec();
    return false;
}

enum class SaveWhenRefused : bool { No, Yes };

bool editOptions(QWidget& parent, SaveWhenRefused saveWhenRefused) {
    QvConfig config = qvConfig.get();
    if (! qvShowConfigDialog(parent, config))
        return false;
    // Start-up may have learnt the school's name while the dialog was open.
    config.schoolName = qvConfig.get().schoolName;
    if (qvApplyConfig(config))
        qvConfig.get().save();
    else if (saveWhenRefused == SaveWhenRefused::Yes)
        config.save();
    return true;
}

}  // namespace

bool qvMakeWorkingFolders(QWidget& parent, const QvConfig& config) {
    return makeFolder(parent, config.scanFolder, "扫描保存目录无法读写，请重新设置") &&
           makeFolder(parent, config.paperFolder, "试卷保存目录无法读写，请重新设置");
}

bool qvEnsureWorkingFolders(QWidget& parent) {
    // Folders that the operator has just repaired are kept even when they cannot be applied now, or the next start
    // would find the broken ones again.
    return qvMakeWorkingFolders(parent, qvConfig.get()) || editOptions(parent, SaveWhenRefused::Yes);
}

bool qvEditOptions(QWidget& parent) {
    return editOptions(parent, SaveWhenRefused::No);
}
