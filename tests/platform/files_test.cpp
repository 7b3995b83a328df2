#include "platform/files.h"

#include <gmock/gmock.h>

#include <filesystem>

#include "platform/encoding.h"
#include "support/temp_folder.h"

using testing::ElementsAre;
using testing::IsEmpty;

namespace {

std::vector<std::wstring> listed(const std::wstring& folder, const std::wstring& pattern = L"*") {
    std::vector<std::wstring> files{L"stale"};
    lwListFiles(files, folder, pattern);
    return files;
}

}  // namespace

TEST(Files, ListsTheMatchingFilesOfOneFolder) {
    const TempFolder folder;
    const std::wstring notUtf8 = lwFromNativePath("\xD5\xE6.jpg");
    for (const std::wstring name : {L"b.JPG", L"a.jpg", L"c.txt", L"d.jpg/inner.jpg", notUtf8.c_str()})
        folder.write(name, "x");
    EXPECT_THAT(listed(folder.path(), L"*.jpg"), ElementsAre(folder / L"a.jpg", folder / L"b.JPG", folder / notUtf8));
    EXPECT_THAT(listed(folder / L"missing/"), IsEmpty());
}

TEST(Files, CreatesFoldersUpToTheLastSeparator) {
    const TempFolder folder;
    EXPECT_TRUE(lwCreateDirectories(folder / L"甲/乙/name"));
    EXPECT_TRUE(lwIsDirectory(folder / L"甲/乙"));
    EXPECT_FALSE(lwPathExists(folder / L"甲/乙/name"));
    EXPECT_TRUE(lwCreateDirectories(L"name"));
    EXPECT_FALSE(lwCreateDirectories(folder.write(L"file", "x") + L"/below/"));
}

TEST(Files, DeletingAFolderNeverFollowsALink) {
    const TempFolder folder;
    const TempFolder outside;
    const std::wstring kept = outside.write(L"sheet.jpg", "x");
    const std::wstring deep = std::wstring(200, L'a') + L"/" + std::wstring(200, L'b') + L"/";
    folder.write(deep + L"file", "x");
    for (const std::wstring& link : {folder / (deep + L"link"), folder / L"link"})
        std::filesystem::create_directory_symlink(lwNativePath(outside.path()), lwNativePath(link));

    EXPECT_TRUE(lwDeleteDirectory(folder / deep));
    EXPECT_TRUE(lwDeleteDirectory(folder / L"link/"));
    EXPECT_FALSE(lwPathExists(folder / deep));
    EXPECT_TRUE(lwPathExists(kept));
    EXPECT_FALSE(lwDeleteDirectory(L""));
}

TEST(Files, MovesAndCopiesNeverReplaceWithinOrAcrossFileSystems) {
    const TempFolder here;
    const TempFolder near;
    const TempFolder inMemory("/dev/shm");
    for (const TempFolder* there : {&near, &inMemory}) {
        const std::wstring source = here.write(L"001.jpg", "second pupil");
        const std::wstring taken = there->write(L"001.jpg", "first pupil");
        EXPECT_EQ(lwMoveFile(source, taken), LwPlacement::TargetExists);
        EXPECT_EQ(lwCopyFile(source, taken), LwPlacement::TargetExists);
        EXPECT_EQ(lwMoveFile(source, *there / L"missing/001.jpg"), LwPlacement::Failed);
        EXPECT_EQ(lwMoveFile(source, *there / L"002.jpg"), LwPlacement::Done);

        EXPECT_THAT(listed(here.path()), IsEmpty());
        EXPECT_THAT(listed(there->path()), ElementsAre(taken, *there / L"002.jpg"));
        EXPECT_EQ(lwReadFile(taken), "first pupil");
        EXPECT_EQ(lwReadFile(*there / L"002.jpg"), "second pupil");
    }
}

TEST(Files, AnUnfinishedWriteLeavesTheOldFileAndNothingElse) {
    const TempFolder folder;
    const std::wstring path = folder.write(L"user.ini", "old");
    {
        LwPendingFile file(path);
        ASSERT_TRUE(file.write("half of the n"));
        EXPECT_EQ(lwReadFile(path), "old");
    }
    EXPECT_THAT(listed(folder.path()), ElementsAre(path));
    EXPECT_TRUE(lwWriteFile(path, "new"));
    EXPECT_EQ(lwReadFile(path), "new");
}
