#include "foundation/crash_report.h"

#include <algorithm>

#include "foundation/check.h"
#include "foundation/log.h"
#include "foundation/version.h"
#include "platform/diagnostics.h"
#include "platform/encoding.h"

namespace {

std::vector<LwModuleInfo> logModules() {
    std::vector<LwModuleInfo> modules;
    if (! lwModulesByToolhelp(modules))
        lwModulesByPsapi(modules);
    qvLog(L"模块信息:");
    for (const LwModuleInfo& module : modules)
        qvLogf(L"module: %s,\t addres: 0x%016X, lenght:%d", module.name, module.base, module.size);
    return modules;
}

std::wstring frameText(std::uintptr_t address, const std::vector<LwModuleInfo>& modules) {
    const auto owner = std::ranges::find_if(modules, [&](const LwModuleInfo& module) {
        return address >= module.base && address - module.base < module.size;
    });
    return qvFormatWstring(L"0x%016X", address) +
           (owner == modules.end() ? L"" : qvFormatWstring(L"  %s + 0x%016X", owner->name, address - owner->base));
}

void logModulesAndStack(std::uintptr_t faultAddress) {
    const std::vector<LwModuleInfo> modules = logModules();
    std::vector<std::uintptr_t> frames;
    lwStackWalk(frames, faultAddress);
    qvLog(L"调用堆栈:");
    for (const std::uintptr_t address : frames)
        qvLog(frameText(address, modules));
}

void logVersion() {
    qvLogf(L"版本号：%s", kQvVersion);
}

void logRegisters(const LwRegisters& cpu) {
    qvLog(L"寄存器:");
    qvLogf(L"RAX:%016X  RBX:%016X  RCX:%016X  RDX:%016X", cpu.rax, cpu.rbx, cpu.rcx, cpu.rdx);
    qvLogf(L"RSI:%016X  RDI:%016X  RBP:%016X", cpu.rsi, cpu.rdi, cpu.rbp);
    qvLogf(L"CS:RIP: %016X:%016X", cpu.cs, cpu.rip);
    qvLogf(L"SS:RSP: %016X:%016X", cpu.ss, cpu.rsp);
    qvLogf(L"DS:%016X  ES:%016X  FS:%016X  GS:%016X", cpu.ds, cpu.es, cpu.fs, cpu.gs);
    qvLogf(L"Flags:%016X", cpu.flags);
}

[[noreturn]] void showClosingMessageAndExit() {
    lwExitWithAlert(
        "错误",
        "非常抱歉，程序发生严重错误，即将退出，请保存好日志和相关图片并立即与管理员联系，以帮助我们修复这个问题！\r\n"
        "当前日志位置: ",
        qvGetLogFileUnlocked());
}

}  // namespace

void qvAssertFailed(std::wstring_view expression, std::wstring_view sourceFile, int line) {
    qvLogf(L"断言错误: %s", expression);
    qvLogf(L"源文件: %s  行: %d", sourceFile, line);
    logVersion();
    logModulesAndStack(0);
    showClosingMessageAndExit();
}

void qvAssertFailedInFunction(std::wstring_view expression, std::wstring_view sourceFile, std::string_view function,
                              int line) {
    qvLog(L"函数: " + lwUtf8ToWstring(function));
    qvAssertFailed(expression, sourceFile, line);
}

void qvUnhandledExceptionFilter(const LwFault& fault) {
    qvLogf(L"致命错误: %08x %s", fault.code, lwExceptionCodeText(fault.code));
    qvLogf(L"异常地址: 0x%016X, 参数: %d", fault.registers.rip, fault.parameterCount);
    if (fault.exceptionText)
        qvLog(L"异常信息: " + lwUtf8ToWstring(fault.exceptionText));
    logVersion();
    logRegisters(fault.registers);
    logModulesAndStack(fault.registers.rip);
}

QvUnhandledExceptionFilterInit::QvUnhandledExceptionFilterInit() {
    lwInstallFaultHandlers({.report = qvUnhandledExceptionFilter, .finish = showClosingMessageAndExit});
    logModules();
}
