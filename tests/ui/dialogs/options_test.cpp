#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>

#include "foundation/text.h"
#include "support/scoped_env.h"
#include "ui/dialogs/option_rows.h"
#include "ui/window_fixture.h"
#include "ui/working_folders.h"
#include "workflow/work_step.h"

namespace {

class Options : public WindowFixture {
protected:
    // Opens the dialog with its advanced half, edits and confirms.
    void edit(const std::function<void(QWidget&)>& operate, const char* closeWith = "btn_ok") {
        inNextDialog([&](QWidget& dialog) {
            click(*dialog.findChild<QWidget*>("btn_advanced_options"));
            operate(dialog);
            click(*dialog.findChild<QWidget*>(closeWith));
        });
        click("OptionButton");
    }

    static void setText(QWidget& dialog, const char* name, const std::wstring& text) {
        dialog.findChild<QLineEdit*>(name)->setText(qvToQt(text));
    }

    const ScopedEnv userSettings{"XDG_CONFIG_HOME", lwNativePath(folder / L"settings")};
};

}  // namespace

TEST_F(Options, EveryRowIsStoredAppliedAndSurvivesARestart) {
    startProgram();
    std::map<std::string, std::wstring> entered;
    edit([&](QWidget& dialog) {
        for (int number = 3; const QvOptionRow& row : qvOptionRows(config)) {
            if (auto* combo = dialog.findChild<QComboBox*>(row.name)) {
                combo->setCurrentIndex((combo->currentIndex() + 1) % combo->count());
                entered[row.name] = combo->currentText().toStdWString();
                continue;
            }
            const std::wstring text = std::to_wstring(number++);
            setText(dialog, row.name,
                    entered[row.name] = std::string(row.name).ends_with("path") ? folder / (text + L"/") : text);
        }
    });
    EXPECT_EQ(entered.size(), 27U);

    QvConfig applied = qvConfig.get();
    EXPECT_EQ(applied.tempFolder, folder / L"3/阅卷临时/");
    EXPECT_EQ(applied.discern.inputDpi, 100);
    EXPECT_EQ(applied.discern.inputLayout, QV_PAGE_LAYOUT_FOLDED);
    EXPECT_EQ(applied.discern.choiceOrientation, QV_CHOICE_ORIENTATION_VERTICAL);
    QvConfig restarted;
    restarted.load();
    restarted.discern.thirdpartySpeed = applied.discern.thirdpartySpeed;  // the one option without a key
    for (QvConfig* record : {&applied, &restarted}) {
        for (const QvOptionRow& row : qvOptionRows(*record))
            EXPECT_EQ(row.editor.show(), entered[row.name]) << row.name;
    }
}

TEST_F(Options, AValueThatIsNoItemStaysAndAnyResolutionCanBeTyped) {
    config.scanner = {.paperSizeSet = true, .paperSize = 3, .fileFormat = 7};
    startProgram();
    edit([](QWidget& dialog) { setText(dialog, "edit_dpi", L"150"); });
    EXPECT_EQ(qvConfig.get().scanner.paperSize, 3);
    EXPECT_EQ(qvConfig.get().scanner.fileFormat, 7);
    EXPECT_EQ(qvConfig.get().discern.inputDpi, 150);
}

TEST_F(Options, AnEmptyFolderOrAChangeDuringAnUploadChangesNothing) {
    startProgram();
    QString complaint;
    edit(
        [&](QWidget& dialog) {
            setText(dialog, "edit_exam_id_len", L"9");
            setText(dialog, "edit_save_path", L"");
            inNextDialog([&](QWidget& box) {
                complaint = dynamic_cast<QMessageBox&>(box).text();
                box.close();
            });
            click(*dialog.findChild<QWidget*>("btn_ok"));
        },
        "btn_cancel");
    EXPECT_EQ(complaint, "试卷保存目录无法读写，请重新设置");

    qvWorkStep = QV_WORK_STEP_UPLOADING;
    edit([](QWidget& dialog) { setText(dialog, "edit_exam_id_len", L"9"); });
    qvWorkStep = QV_WORK_STEP_ADD_PAPERS;
    ASSERT_TRUE(runUntil([&] { return ! boxText().empty(); }));
    EXPECT_EQ(boxText(), L"当前正在上传，不能够更改设置，请等待上传完成或取消上传");
    EXPECT_EQ(qvConfig.get().discern.examIdLen, 7);
    QvConfig restarted;
    restarted.load();
    EXPECT_EQ(restarted.discern.examIdLen, 7) << "what was refused is not saved either";
}

TEST_F(Options, AFolderThatCannotBeMadeIsRepairedAtStartUp) {
    config.scanFolder = folder.write(L"file", "") + L"/scans/";
    openWindow();
    inNextDialog([&](QWidget& box) {
        box.close();
        inNextDialog([&](QWidget& dialog) {
            setText(dialog, "edit_scanner_path", folder / L"better");
            click(*dialog.findChild<QWidget*>("btn_ok"));
        });
    });
    ASSERT_TRUE(window->start());
    ASSERT_TRUE(reaches(QvPage::Scan));
    EXPECT_EQ(qvConfig.get().scanFolder, folder / L"better/");
}

TEST_F(Options, FoldersRepairedAtStartUpAreSavedEvenWhenTheyCannotBeApplied) {
    config.scanFolder = folder.write(L"file", "") + L"/scans/";
    openWindow();
    const QV_WORK_STEP before = qvWorkStep;
    inNextDialog([&](QWidget& box) {
        box.close();
        inNextDialog([&](QWidget& dialog) {
            setText(dialog, "edit_scanner_path", folder / L"better/");
            qvWorkStep = QV_WORK_STEP_UPLOADING;  // so the settings cannot be applied
            click(*dialog.findChild<QWidget*>("btn_ok"));
        });
    });
    EXPECT_TRUE(qvEnsureWorkingFolders(*window));
    qvWorkStep = before;
    QvConfig restarted;
    restarted.load();
    EXPECT_EQ(restarted.scanFolder, folder / L"better/");
}
