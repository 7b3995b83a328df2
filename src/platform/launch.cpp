#include "platform/launch.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <mutex>
#include <thread>

#include "platform/encoding.h"

namespace {

// The child gets a session of its own, and none of this process's descriptors or ignored signals.
pid_t spawnDetached(const std::vector<char*>& argv) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
    sigset_t everySignal;
    sigfillset(&everySignal);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setsigdefault(&attributes, &everySignal);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGDEF);

    pid_t child = 0;
    const int error = posix_spawnp(&child, argv[0], &actions, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    return error ? -1 : child;
}

bool launchProcess(const std::wstring& program, const std::vector<std::wstring>& arguments) {
    std::vector<std::string> words{lwNativePath(program)};
    for (const std::wstring& argument : arguments)
        words.push_back(lwNativePath(argument));
    std::vector<char*> argv(words.size() + 1);
    for (std::size_t i = 0; i < words.size(); ++i)
        argv[i] = words[i].data();

    const pid_t child = spawnDetached(argv);
    if (child > 0)
        std::thread([child] { waitpid(child, nullptr, 0); }).detach();
    return child > 0;
}

std::mutex launcherLock;
LwLauncher replacedLauncher;

LwLauncher currentLauncher() {
    const std::lock_guard lock(launcherLock);
    return replacedLauncher ? replacedLauncher : launchProcess;
}

}  // namespace

bool lwLaunch(const std::wstring& program, const std::vector<std::wstring>& arguments) {
    return currentLauncher()(program, arguments);
}

bool lwOpenInDesktop(const std::wstring& path) {
    // An absolute path cannot be taken for an option or a URL.
    std::error_code error;
    const std::string absolute = std::filesystem::absolute(lwNativePath(path), error);
    return ! error && lwLaunch(L"xdg-open", {lwFromNativePath(absolute)});
}

void lwSetLauncher(LwLauncher launcher) {
    const std::lock_guard lock(launcherLock);
    replacedLauncher = std::move(launcher);
}
