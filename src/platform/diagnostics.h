// What a report of a fatal error says about the process: its modules, a call stack and the fault's name.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct LwModuleInfo {
    std::uintptr_t base = 0;
    std::uintptr_t size = 0;
    std::wstring name;  // without its folder
};

// The modules as the dynamic loader lists them, and as the memory map does.
bool lwModulesByToolhelp(std::vector<LwModuleInfo>& modules);
bool lwModulesByPsapi(std::vector<LwModuleInfo>& modules);

// The calling thread's return addresses, innermost first. Inside a signal handler, the faulting address leaves out
// the handler's own frames.
bool lwStackWalk(std::vector<std::uintptr_t>& frames, std::uintptr_t faultAddress = 0);

// Empty for a code without a name.
const wchar_t* lwExceptionCodeText(std::uint32_t code);
