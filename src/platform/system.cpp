#include "platform/system.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "platform/encoding.h"

std::wstring qvGetModuleFolder() {
    std::error_code error;
    return lwFromNativePath(std::filesystem::read_symlink("/proc/self/exe", error).remove_filename().native());
}

std::wstring qvGetLocalAppDataFolder() {
    const std::string configured = lwEnvironmentValue("XDG_CONFIG_HOME").value_or("");
    if (configured.starts_with('/'))
        return lwFromNativePath(configured.substr(0, configured.find_last_not_of('/') + 1));
    const std::wstring home = lwHomeFolder();
    return home.empty() ? home : home + L"/.config";
}

std::wstring lwHomeFolder() {
    if (const std::string home = lwEnvironmentValue("HOME").value_or(""); ! home.empty())
        return lwFromNativePath(home.size() > 1 && home.ends_with('/') ? home.substr(0, home.size() - 1) : home);
    passwd entry{};
    passwd* found = nullptr;
    char texts[4096];
    getpwuid_r(getuid(), &entry, texts, sizeof texts, &found);
    return found ? lwFromNativePath(found->pw_dir) : L"";
}

std::optional<std::string> lwEnvironmentValue(const std::string& name) {
    const char* value = std::getenv(name.c_str());
    return value ? std::optional<std::string>(value) : std::nullopt;
}

std::uint32_t lwCurrentThreadId() {
    return gettid();
}

void lwDebugOutput(const std::wstring& text) {
    static const bool wanted = lwEnvironmentValue("KARVO_DEBUG_LOG").has_value();
    if (wanted)
        std::fputs(lwWstringToUtf8(text).c_str(), stderr);
}
