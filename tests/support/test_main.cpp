// The entry of every test program. It cuts the process off from the user's home, settings, display and clock.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <opencv2/core/utility.hpp>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <string_view>

#include "platform/clock.h"
#include "platform/encoding.h"
#include "support/temp_folder.h"

namespace {

void forgetUserEnvironment() {
    std::vector<std::string> names{"DISPLAY", "WAYLAND_DISPLAY", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME"};
    for (char** entry = environ; *entry; ++entry) {
        const std::string_view name(*entry, std::string_view(*entry).find('='));
        if (name.starts_with("KARVO_") && name != "KARVO_DEBUG_LOG")
            names.emplace_back(name);
    }
    for (const std::string& name : names)
        unsetenv(name.c_str());
}

}  // namespace

int main(int argc, char* argv[]) {
    const TempFolder home;
    forgetUserEnvironment();
    for (const char* name : {"HOME", "XDG_RUNTIME_DIR", "SANE_CONFIG_DIR"})
        setenv(name, lwNativePath(home.path()).c_str(), 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    setenv("no_proxy", "*", 1);
    lwSetClockSetter({});
    std::signal(SIGPIPE, SIG_IGN);
    cv::setNumThreads(0);  // as in the programs, whose own pools do the sharing out

    testing::InitGoogleMock(&argc, argv);
    return RUN_ALL_TESTS();
}
