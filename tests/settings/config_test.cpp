#include "settings/config.h"

#include <gmock/gmock.h>

#include <filesystem>

#include "foundation/text.h"
#include "platform/files.h"
#include "settings/build_settings.h"
#include "support/captured_log.h"
#include "support/scoped_env.h"

using testing::HasSubstr;
using testing::Not;

namespace {

constexpr char kSite[] =
    "[site]\nSERVICE_URL=http://file/marking\nACCESS_KEY_SECRET=hush\nSTORAGE_HOST=h\nSTORAGE_BUCKET=b\n";

class Settings : public testing::Test {
protected:
    QvConfig load(const std::wstring& userIni) {
        configHome.write(L"karvo-zfe/user.ini", lwWstringToAnsi(userIni));
        return load();
    }
    QvConfig load() {
        QvConfig config;
        config.load(program.path());
        return config;
    }
    static std::string saved() { return lwWstringToUtf8(lwAnsiToWstring(lwReadFile(qvUserIniPath()).value_or(""))); }

    const TempFolder program;
    const TempFolder configHome;
    const ScopedEnv variable{"XDG_CONFIG_HOME", lwNativePath(configHome.path())};
    const CapturedLog log;
};

}  // namespace

TEST_F(Settings, WithoutFilesItIsOfflineAndSavesTheDefaults) {
    const ScopedEnv home("HOME", "/home/op");
    const QvConfig config = load();
    EXPECT_TRUE(config.offlineDebug);
    EXPECT_EQ(config.platform, "ocr");
    EXPECT_EQ(config.tempFolder, L"/home/op/OCR/阅卷临时/");
    EXPECT_EQ(std::tuple(config.timeout, config.oss.connectTimeout, config.oss.speedLimit, config.oss.speedTime),
              std::tuple(8, 5, 30720, 6));
    ASSERT_TRUE(config.save());
    EXPECT_EQ(
        saved(),
        "[配置]\n保存目录=/home/op/NC_OCR/\n扫描目录=/home/op/OCR/\n学校名称=演示学校\n识别出错时参照标准试卷=真\n"
        "上传无法识别的试卷=假\n边扫边传模式=假\n扫描仪上下对折=真\n扫描仪纸张类型=\n扫描仪传输模式=0\n扫描仪文件格式="
        "4\n"
        "识别线程数=2\n上传线程数=2\n试卷号长度=7\n\n\n"
        "[识别]\n学生考号长度=8\n分辨率=0\n二选项选择题类型=0\n评分框类型=0\n选择题最少选项数=2\n选择题最多选项数=10\n"
        "最多硬定位数=-1\n最少页面定位符数=0\n试卷编号核对=0\n学生信息核对=0\n定位符阈值=0\n选择题方向=-1\n扫描方式=0\n"
        "学生信息方式=0\n");
}

TEST_F(Settings, StoredCodesAreTranslatedBothWays) {
    struct Case {
        std::string line;
        int (*field)(const QvConfig&);
        int value;
        std::string savedAs = line;
    };
    const auto layout = [](const QvConfig& c) -> int { return c.discern.inputLayout; };
    const auto identity = [](const QvConfig& c) { return c.discern.studentIdType; };
    const Case cases[] = {
        {"扫描方式=1", layout, 3},
        {"扫描方式=2", layout, 4},
        {"学生信息方式=10", identity, 20},
        {"学生信息方式=3", identity, -1, "学生信息方式=0"},
        {"选择题方向=1", [](const QvConfig& c) { return c.discern.choiceOrientation; }, 2},
        {"评分框类型=2", [](const QvConfig& c) -> int { return c.discern.scoreBoxType; }, 0, "评分框类型=0"},
        {"学生考号长度=x", [](const QvConfig& c) { return c.discern.studentNumberLen; }, 0, "学生考号长度=0"},
        {"扫描仪上下对折=假", [](const QvConfig& c) -> int { return c.scanner.softwareFold; }, 1},
        {"扫描仪纸张类型=0", [](const QvConfig& c) -> int { return c.scanner.paperSizeSet; }, 1},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.line);
        const QvConfig config =
            load((each.line.starts_with("扫描仪") ? L"[配置]\r\n" : L"[识别]\r\n") + lwUtf8ToWstring(each.line));
        EXPECT_EQ(each.field(config), each.value);
        config.save();
        EXPECT_THAT(saved(), HasSubstr(each.savedAs + "\n"));
    }
}

TEST_F(Settings, AHandEditedFileLoadsAndKeepsItsOtherKeys) {
    configHome.write(L"karvo-zfe/user.ini", "\xEF\xBB\xBF[配置]\nmac = \"AA-BB\"\n扫描目录=/扫描\n未知=保留\n");
    QvConfig config = load();
    EXPECT_EQ(config.mac, "AA-BB");
    EXPECT_EQ(config.scanFolder, L"/扫描/");

    config.schoolName = L"一中\nTimeOut=1";
    ASSERT_TRUE(config.save());
    EXPECT_THAT(saved(), HasSubstr("未知=保留"));
    EXPECT_EQ(load().timeout, 8);
    EXPECT_EQ(load().mac, "AA-BB");
}

TEST_F(Settings, OnlyTheInstallationsRoutesAreAcceptedAndItsSecretIsNeverSaved) {
    program.write(L"site.ini", kSite);
    QvConfig config = load(L"[OSS]\nEndPoint=https://h\nBucket=foreign\n");
    EXPECT_EQ(config.oss.endPoint + " " + config.oss.bucket, "http://h b");
    EXPECT_TRUE(log.contains(L"云存储配置错误"));

    config.oss.endPoint = "https://h";
    config.save();
    EXPECT_EQ(load().oss.endPoint, "http://h");
    config.saveWithOss();
    EXPECT_EQ(load().oss.endPoint, "https://h");
    EXPECT_THAT(saved(), Not(HasSubstr("hush")));
}

TEST_F(Settings, TheEnvironmentOverridesTheSiteFileWhoseSecretMustBePrivate) {
    const std::string site = lwNativePath(program.write(L"site.ini", kSite));
    const ScopedEnv url("KARVO_SERVICE_URL", "http://variable/marking");
    EXPECT_EQ(load().serviceUrl, "http://variable/marking");
    EXPECT_EQ(load().oss.accessKeySecret, "hush");

    std::filesystem::permissions(site, std::filesystem::perms::owner_read);
    qvWarnOfExposedSecret(program.path());
    EXPECT_FALSE(log.contains(L"site.ini"));
    std::filesystem::permissions(site, std::filesystem::perms::all);
    qvWarnOfExposedSecret(program.path());
    EXPECT_TRUE(log.contains(L"site.ini"));
    EXPECT_FALSE(log.contains(L"hush"));
}
