// From the start-up's version check to the launch of the installer, with only the launch itself replaced.
#include <gmock/gmock.h>
#include <openssl/evp.h>
#include <unistd.h>

#include <array>

#include "foundation/text.h"
#include "foundation/ui_thread.h"
#include "platform/digest.h"
#include "platform/files.h"
#include "platform/launch.h"
#include "support/whole_run.h"
#include "workflow/application.h"
#include "workflow/updater/installer.h"

namespace {

using testing::ElementsAre;
using testing::IsEmpty;

constexpr char kScript[] = "#!/bin/sh\nexit 0\n";
constexpr char kOffered[] = "3.1";
constexpr wchar_t kFailure[] = L"下载更新失败，请检查网络连接，或联系管理员";

class Publisher {
public:
    std::string publicKey() const {
        std::array<unsigned char, 32> raw{};
        size_t size = raw.size();
        EVP_PKEY_get_raw_public_key(key_.get(), raw.data(), &size);
        return lwBase64(std::string(raw.begin(), raw.end()));
    }

    std::string sign(const std::string& bytes) const {
        const std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), EVP_MD_CTX_free);
        const std::vector<unsigned char> input(bytes.begin(), bytes.end());
        std::array<unsigned char, 64> signature{};
        size_t size = signature.size();
        EVP_DigestSignInit(context.get(), nullptr, nullptr, nullptr, key_.get());
        EVP_DigestSign(context.get(), signature.data(), &size, input.data(), input.size());
        return {signature.begin(), signature.end()};
    }

    // As docs/updates.md tells a publisher to sign a release.
    std::string signRelease(const std::string& version, const std::string& name, const std::string& bytes) const {
        return sign("karvo-update\n" + version + "\n" + name + "\n" + lwHex(lwSha256(bytes)) + "\n");
    }

private:
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key_{EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519"),
                                                             EVP_PKEY_free};
};

// Its variable is set before the threads of the run start.
struct Installation {
    Publisher publisher;
    ScopedEnv key{"KARVO_UPDATE_KEY", publisher.publicKey()};
};

class Updater : public testing::Test, public Installation, public WholeRun {
protected:
    Updater() {
        lwSetLauncher([this](const std::wstring& program, const std::vector<std::wstring>& arguments) {
            launched.push_back(program + (arguments.empty() ? L"" : L" " + arguments[0]));
            return launchSucceeds;
        });
    }
    ~Updater() override { lwSetLauncher({}); }

    std::string publish(const std::string& name, const std::string& bytes) {
        service.serveFile(name + ".sig", publisher.signRelease(kOffered, name, bytes));
        return service.serveFile(name, bytes);
    }

    [[nodiscard]] bool prompted(QV_UPDATE_MODE mode, const std::string& url) {
        service.offerUpdate({mode, url, lwUtf8ToWstring(kOffered), L"更快"});
        return ! start() && window.boxes.size() == 1;
    }

    // Answers the oldest box and lets all that follows from it happen.
    void answer(QVMB_RESULT result) {
        window.answer(result);
        for (int handOver = 0; handOver < 2; ++handOver) {
            qvWorkFlowPool.waitUntilIdle();
            lwRunUiTasks();
        }
    }

    const std::wstring installer = config.tempFolder + L"setup.run";
    std::vector<std::wstring> launched;
    bool launchSucceeds = true;
};

TEST_F(Updater, StartsAnAcceptedInstallerAndLeavesItOnTheDisk) {
    ASSERT_TRUE(prompted(QV_UPDATE_MODE_OPTIONAL, publish("setup.run", kScript)));
    const QvMessageBoxRequest prompt = window.boxes[0];
    EXPECT_THAT(std::tie(prompt.title, prompt.message, prompt.buttons),
                testing::FieldsAre(L"发现新版本3.1，是否下载更新？", L"更快", QVMB_BUTTONS_OK_CANCEL));
    answer(QVMB_RESULT_OK);

    EXPECT_THAT(window.waitTexts, testing::Contains(L"正在下载 100%"));
    EXPECT_THAT(launched, ElementsAre(installer));
    EXPECT_TRUE(window.closed && ! window.waiting);
    EXPECT_EQ(service.count(Call::School), 0);
    shutDown();
    EXPECT_EQ(lwReadFile(installer), kScript);
    EXPECT_EQ(access(lwNativePath(installer).c_str(), X_OK), 0);
}

TEST_F(Updater, GoesOnWhenAnOptionalUpdateIsDeclinedOrTheCheckFails) {
    ASSERT_TRUE(prompted(QV_UPDATE_MODE_OPTIONAL, publish("setup.run", kScript)));
    answer(QVMB_RESULT_CANCEL);
    EXPECT_EQ(window.step, QV_WORK_STEP_ADD_PAPERS);
    EXPECT_EQ(service.count(Call::File), 0);

    shutDown();
    service.fail(Call::Version, Fault::Html);
    EXPECT_TRUE(start());
}

TEST_F(Updater, DownloadsAForcedUpdateHoweverThePromptIsClosed) {
    launchSucceeds = false;
    ASSERT_TRUE(prompted(QV_UPDATE_MODE_FORCED, publish("karvo.deb", "!<arch>")));
    EXPECT_THAT(std::tie(window.boxes[0].title, window.boxes[0].buttons),
                testing::FieldsAre(L"发现新版本3.1", QVMB_BUTTONS_OK));
    answer(QVMB_RESULT_CLOSE);

    const std::wstring package = config.tempFolder + L"karvo.deb";
    EXPECT_THAT(launched, ElementsAre(L"xdg-open " + package));
    EXPECT_FALSE(window.closed);
    EXPECT_THAT(window.takeMessages(), ElementsAre(L"无法启动安装程序，请手动运行 " + package));
    EXPECT_TRUE(window.closed);
}

TEST_F(Updater, EndsTheProgramWhenAForcedDownloadFails) {
    service.fail(Call::File, Fault::DropReply);
    ASSERT_TRUE(prompted(QV_UPDATE_MODE_FORCED, publish("setup.run", kScript)));
    answer(QVMB_RESULT_OK);
    EXPECT_THAT(window.takeMessages(), ElementsAre(kFailure));
    EXPECT_TRUE(window.closed);
    EXPECT_THAT(launched, IsEmpty());
    EXPECT_EQ(service.count(Call::School), 0);
}

TEST_F(Updater, GoesOnWithTheOldVersionWhenTheInstallerWasTamperedWith) {
    ASSERT_TRUE(prompted(QV_UPDATE_MODE_OPTIONAL, publish("setup.run", kScript)));
    service.serveFile("setup.run", "#!/bin/sh\nexit 1\n");
    answer(QVMB_RESULT_OK);
    EXPECT_THAT(window.takeMessages(), ElementsAre(kFailure));
    EXPECT_THAT(launched, IsEmpty());
    EXPECT_FALSE(window.closed || lwPathExists(installer));
    EXPECT_EQ(window.step, QV_WORK_STEP_ADD_PAPERS);
}

// Whoever sits on the way to the service may offer anything that was ever signed, under any version.
TEST_F(Updater, TrustsNothingButASignatureUnderTheInstallationsKeyOfThisVersionAndFile) {
    struct Case {
        std::string name;
        std::optional<std::string> signature;
        std::string publicKey;
        std::string offered = kOffered;
    };
    const std::string ours = publisher.publicKey();
    const auto release = [&](const std::string& version, const std::string& name) {
        return publisher.signRelease(version, name, kScript);
    };
    const std::vector<Case> cases{{"sound", release(kOffered, "sound"), ours},
                                  {"no-key", release(kOffered, "no-key"), ""},
                                  {"not-a-key", release(kOffered, "not-a-key"), std::string(44, '!')},
                                  {"unsigned", std::nullopt, ours},
                                  {"empty", "", ours},
                                  {"too-long", release(kOffered, "too-long") + "\n", ours},
                                  {"stranger", Publisher().signRelease(kOffered, "stranger", kScript), ours},
                                  {"bytes-only", publisher.sign(kScript), ours},
                                  {"older", release("3.0.8", "older"), ours},
                                  {"renamed", release(kOffered, "other"), ours},
                                  {"not-newer", release("3.0.9.7", "not-newer"), ours, "3.0.9.7"},
                                  {"two-lines", release("3.1\nx", "two-lines"), ours, "3.1\nx"}};
    for (const Case& each : cases) {
        if (each.signature)
            service.serveFile(each.name + ".sig", *each.signature);
        const std::wstring path = root / lwUtf8ToWstring(each.name);
        const bool downloaded = qvDownloadInstaller(service.serveFile(each.name, kScript),
                                                    lwUtf8ToWstring(each.offered), path, each.publicKey, [](int) {});
        EXPECT_EQ(downloaded, each.name == "sound") << each.name;
        EXPECT_EQ(lwPathExists(path), downloaded) << each.name;
    }
}

TEST(InstallerFileName, CannotLeaveItsFolder) {
    const std::vector<std::pair<std::string, std::wstring>> cases{{"http://h/a/setup.exe", L"setup.exe"},
                                                                  {"http://h/a\\..\\b.deb?x=/c", L"b.deb"},
                                                                  {"http://h/..", L"_.."},
                                                                  {"http://h/", L"_"},
                                                                  {"http://h/..%2Fa", L"..%2Fa"},
                                                                  {std::string("http://h/..\0a", 13), L".._a"}};
    for (const auto& [url, name] : cases)
        EXPECT_EQ(qvInstallerFileName(url), name);
}

}  // namespace
