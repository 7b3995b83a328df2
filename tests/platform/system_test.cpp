#include "platform/system.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/adapters.h"
#include "platform/diagnostics.h"
#include "platform/files.h"
#include "platform/launch.h"
#include "support/temp_folder.h"
#include "support/wait_until.h"

TEST(DeviceIdentifier, PrefersTheFirstConnectedAdapterWithARealAddress) {
    const LwAdapter tunnel{1, true, {0, 0, 0, 0}};
    const LwAdapter noAddress{2, true, {}};
    const LwAdapter unplugged{3, false, {0x02, 0, 0, 0, 0, 0x03}};
    const LwAdapter wired{4, true, {0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E}};
    const LwAdapter bridge{5, true, {0x02, 0, 0, 0, 0, 0x05}};
    EXPECT_EQ(lwDeviceIdentifier({bridge, wired, unplugged, noAddress, tunnel}), "00-1A-2B-3C-4D-5E");
    EXPECT_EQ(lwDeviceIdentifier({tunnel, unplugged}), "02-00-00-00-00-03");
    EXPECT_EQ(lwDeviceIdentifier({tunnel, noAddress}), "");
}

TEST(Launch, PassesArgumentsWithoutAShellAndReportsAMissingProgram) {
    const TempFolder folder;
    const std::wstring path = folder / L"a b; $(true) 卷";
    ASSERT_TRUE(lwLaunch(L"touch", {path}));
    EXPECT_TRUE(waitUntil([&] { return lwPathExists(path); }));
    EXPECT_FALSE(lwLaunch(folder / L"missing"));
}

TEST(Diagnostics, BothModuleListsPlaceThisCodeInTheTestProgram) {
    const auto address = reinterpret_cast<std::uintptr_t>(&lwExceptionCodeText);
    for (const auto list : {lwModulesByToolhelp, lwModulesByPsapi}) {
        std::vector<LwModuleInfo> modules;
        ASSERT_TRUE(list(modules));
        const auto owner =
            std::ranges::find_if(modules, [&](const auto& each) { return address - each.base < each.size; });
        ASSERT_NE(owner, modules.end());
        EXPECT_TRUE(lwPathExists(qvGetModuleFolder() + owner->name));
    }
}
