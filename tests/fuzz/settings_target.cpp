// The settings file: whatever it holds must load, and what was loaded must survive being saved.
#include <algorithm>
#include <cwctype>

#include "foundation/check.h"
#include "fuzz/fuzz_target.h"
#include "platform/encoding.h"
#include "platform/files.h"
#include "settings/user_keys.h"
#include "support/scoped_env.h"
#include "support/temp_folder.h"

namespace {

struct Home {
    TempFolder folder;
    ScopedEnv variable{"XDG_CONFIG_HOME", lwNativePath(folder.path())};

    QvConfig load() const {
        QvConfig config;
        config.load(folder.path());
        return config;
    }
};

// The format strips blanks and a pair of quotation marks on every reading, and cuts a long value.
bool canBeStored(const std::wstring& text) {
    constexpr size_t kLongText = 1000;
    const auto isStripped = [](wchar_t c) { return std::iswspace(c) || c == L'"' || c == L'\''; };
    return text.empty() || (text.size() < kLongText && ! isStripped(text.front()) && ! isStripped(text.back()));
}

void run(const std::string& input) {
    const Home home;
    home.folder.write(qvUserIniPath().substr(home.folder.path().size()), input);
    QvConfig loaded = home.load();
    QV_ASSERT(loaded.saveWithOss());
    QvConfig reloaded = home.load();
    QV_ASSERT(std::ranges::equal(qvUserKeys(loaded), qvUserKeys(reloaded), [](const auto& before, const auto& after) {
        return before.text() == after.text() || ! canBeStored(before.text());
    }));
}

std::vector<std::string> seeds() {
    const Home home;
    home.load().saveWithOss();
    const std::string saved = lwReadFile(qvUserIniPath()).value();
    return {saved, lwWstringToUtf8(lwAnsiToWstring(saved)),
            "\xEF\xBB\xBF; note\r\n[配置]\r\nMAC='00-1A'\r\nTimeOut=2147483647\r\n学校名称=\"一中\"\r\n扫描目录=/a\r\n"
            "[OSS]\r\nSpeedLimit = -1\r\nunknown=1\r\n"};
}

}  // namespace

const FuzzTarget kSettingsTarget{"settings", run, seeds};
