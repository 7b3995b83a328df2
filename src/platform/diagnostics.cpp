#include "platform/diagnostics.h"

#include <execinfo.h>
#include <link.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/encoding.h"

namespace {

// The walk grows its buffer until the stack ends; the bound only stops a broken stack that the unwinder would
// follow in circles, as no real stack of 8 MiB holds that many frames.
constexpr int kFirstFrames = 256;
constexpr int kMaxFrames = 1 << 20;

constexpr std::pair<std::uint32_t, const wchar_t*> kExceptionTexts[] = {
    {0x80000002, L"DATATYPE_MISALIGNMENT 线程试图在不支持对齐的硬件上读写未对齐的数据"},
    {0x80000003, L"BREAKPOINT 遇到一个断点"},
    {0x80000004, L"SINGLE_STEP 单步调试"},
    {0xC0000005, L"ACCESS_VIOLATION 读写非法内存"},
    {0xC0000006, L"IN_PAGE_ERROR 线程试图访问未加载的虚拟内存页或者不能加载的虚拟内存页"},
    {0xC0000008, L"INVALID_HANDLE 句柄无效"},
    {0xC000001D, L"ILLEGAL_INSTRUCTION 线程试图执行无效指令"},
    {0xC0000025, L"NONCONTINUABLE_EXCEPTION 线程试图在一个不可继续执行的异常发生后继续执行"},
    {0xC0000026, L"INVALID_DISPOSITION 异常处理程序给异常调度器返回了一个无效配置"},
    {0xC000008C, L"ARRAY_BOUNDS_EXCEEDED 数组访问越界"},
    {0xC000008D, L"FLT_DENORMAL_OPERAND 浮点操作的一个操作数不正规，给定的浮点数无法表示"},
    {0xC000008E, L"FLT_DIVIDE_BY_ZERO 浮点数除0操作"},
    {0xC000008F, L"FLT_INEXACT_RESULT 浮点数操作的结果无法表示"},
    {0xC0000090, L"FLT_INVALID_OPERATION 其他浮点数异常"},
    {0xC0000091, L"FLT_OVERFLOW 浮点操作的指数超过了相应类型的最大值"},
    {0xC0000092, L"STACK_CHECK 栈越界或者栈向下溢出"},
    {0xC0000093, L"FLT_UNDERFLOW 浮点数操作的指数小于相应类型的最小值"},
    {0xC0000094, L"INT_DIVIDE_BY_ZERO 整数除0异常"},
    {0xC0000095, L"INT_OVERFLOW 整数操作越界"},
    {0xC0000096, L"PRIV_INSTRUCTION 线程试图执行当前机器模式不支持的指令"},
    {0xC00000FD, L"STACK_OVERFLOW 栈溢出"},
};

std::wstring moduleName(const std::string& path) {
    return lwFromNativePath(std::filesystem::path(path).filename().native());
}

int addLoadedModule(dl_phdr_info* loaded, std::size_t, void* list) {
    std::uintptr_t begin = UINTPTR_MAX;
    std::uintptr_t end = 0;
    for (int i = 0; i < loaded->dlpi_phnum; ++i) {
        if (const auto& segment = loaded->dlpi_phdr[i]; segment.p_type == PT_LOAD) {
            begin = std::min(begin, segment.p_vaddr);
            end = std::max(end, segment.p_vaddr + segment.p_memsz);
        }
    }
    // The loader leaves the program itself unnamed.
    const char* path = *loaded->dlpi_name ? loaded->dlpi_name : program_invocation_name;
    if (begin < end)
        static_cast<std::vector<LwModuleInfo>*>(list)->push_back(
            {loaded->dlpi_addr + begin, end - begin, moduleName(path)});
    return 0;
}

}  // namespace

bool lwModulesByToolhelp(std::vector<LwModuleInfo>& modules) {
    modules.clear();
    dl_iterate_phdr(addLoadedModule, &modules);
    return ! modules.empty();
}

bool lwModulesByPsapi(std::vector<LwModuleInfo>& modules) {
    modules.clear();
    std::ifstream map("/proc/self/maps");
    for (std::string line; std::getline(map, line);) {
        std::uintptr_t begin = 0;
        std::uintptr_t end = 0;
        char dash = 0;
        const std::size_t pathStart = line.find('/');
        if (pathStart == std::string::npos || ! (std::istringstream(line) >> std::hex >> begin >> dash >> end))
            continue;
        const std::wstring name = moduleName(line.substr(pathStart));
        if (modules.empty() || modules.back().name != name)
            modules.push_back({.base = begin, .name = name});
        modules.back().size = end - modules.back().base;
    }
    return ! modules.empty();
}

bool lwStackWalk(std::vector<std::uintptr_t>& frames, std::uintptr_t faultAddress) {
    std::vector<void*> addresses(kFirstFrames);
    int count = 0;
    while ((count = backtrace(addresses.data(), std::ssize(addresses))) == std::ssize(addresses) && count < kMaxFrames)
        addresses.resize(2 * addresses.size());
    frames.resize(count);
    for (int i = 0; i < count; ++i)
        frames[i] = reinterpret_cast<std::uintptr_t>(addresses[i]);
    if (const auto fault = std::ranges::find(frames, faultAddress); fault != frames.end())
        frames.erase(frames.begin(), fault);
    return ! frames.empty();
}

const wchar_t* lwExceptionCodeText(std::uint32_t code) {
    for (const auto& [known, text] : kExceptionTexts) {
        if (known == code)
            return text;
    }
    return L"";
}
