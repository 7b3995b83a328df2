#include <gmock/gmock.h>
#include <unistd.h>

#include <filesystem>

#include "foundation/text.h"
#include "platform/files.h"
#include "platform/system.h"
#include "support/captured_log.h"
#include "support/scoped_env.h"

using testing::ContainsRegex;
using testing::ExitedWithCode;

namespace {

constexpr int kFailure = 255;

void run(const std::wstring& folder, const char* how, const std::wstring& log) {
    const std::string program = lwNativePath(folder + L"crash_on_demand");
    execl(program.c_str(), program.c_str(), how, lwNativePath(log).c_str(), nullptr);
}

}  // namespace

TEST(CrashReport, EachFailureIsLoggedAnnouncedAndEndsTheProcess) {
    const std::string registers =
        ".*版本号：3.0.9.7sd.*寄存器:.*RAX:[0-9A-F]{16}.*CS:RIP: [0-9A-F]{16}:[0-9A-F]{16}\r\n"
        ".*DS:[0-9A-F]{16}  ES:[0-9A-F]{16}  FS:[0-9A-F]{16}  GS:[0-9A-F]{16}\r\n.*Flags:";
    const std::string stack = ".*模块信息:.*module: crash_on_demand,\t addres: 0x.*调用堆栈:.*  crash_on_demand \\+ 0x";
    const std::pair<const char*, std::string> cases[] = {
        {"check",
         "断言错误: zero > \\(1 \\+ 1\\).*源文件: tests/foundation/crash_on_demand.cpp  行: [0-9]+.*版本号" + stack},
        {"access", "致命错误: c0000005 ACCESS_VIOLATION 读写非法内存.*异常地址: 0x" + registers + stack},
        {"overflow", "致命错误: c00000fd STACK_OVERFLOW" + registers + stack},
        {"divide", "致命错误: c0000094 INT_DIVIDE_BY_ZERO" + registers + stack},
        {"throw", "致命错误: e06d7363 \r\n.*no such thing" + registers + stack},
        {"twice", "致命错误: e06d7363"},
    };
    for (const auto& [how, report] : cases) {
        SCOPED_TRACE(how);
        const TempFolder folder;
        const std::wstring log = folder / L"log.txt";
        EXPECT_EXIT(run(qvGetModuleFolder(), how, log), ExitedWithCode(kFailure),
                    "非常抱歉，程序发生严重错误.*当前日志位置: " + lwNativePath(log));
        EXPECT_THAT(lwWstringToUtf8(readLogFile(log)), ContainsRegex(report));
    }
}

TEST(CrashReport, WithADisplayAnotherProcessShowsTheBox) {
    const TempFolder folder;
    const ScopedEnv display("DISPLAY", ":none");
    std::filesystem::copy(lwNativePath(qvGetModuleFolder() + L"crash_on_demand"), lwNativePath(folder.path()));
    const std::wstring alert = folder.write(L"karvo-alert", "#!/bin/sh\necho \"$1|$2$3\" > \"$0.shown\"\n");
    std::filesystem::permissions(lwNativePath(alert), std::filesystem::perms::owner_all);

    EXPECT_EXIT(run(folder.path(), "access", folder / L"log.txt"), ExitedWithCode(kFailure), "^$");
    EXPECT_THAT(lwReadFile(alert + L".shown").value_or(""), ContainsRegex("^错误\\|非常抱歉.*/log.txt"));
}

TEST(CrashReport, ARunawayRecursionIsWalkedDownToTheStartOfItsThread) {
    const TempFolder folder;
    const std::wstring log = folder / L"log.txt";
    EXPECT_EXIT(run(qvGetModuleFolder(), "overflow", log), ExitedWithCode(kFailure), "");
    const std::string report = lwWstringToUtf8(readLogFile(log));
    std::ptrdiff_t frames = 0;
    for (std::size_t at = report.find("  crash_on_demand + 0x"); at != std::string::npos;
         at = report.find("  crash_on_demand + 0x", at + 1))
        ++frames;
    EXPECT_GT(frames, 1000);
    EXPECT_THAT(report.substr(report.rfind("]0x")), ContainsRegex("^\\]0x[0-9A-F]{16}  libc\\.so"));
}
