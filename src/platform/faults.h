// Catches what would kill the process (fatal signals, uncaught exceptions) and ends it in good order.
#pragma once

#include <cstdint>
#include <memory>

struct LwRegisters {
    std::uintptr_t rax, rbx, rcx, rdx, rsi, rdi, rbp, rsp, rip, flags;
    std::uintptr_t cs, ss, ds, es, fs, gs;
};

struct LwFault {
    std::uint32_t code = 0;  // see lwExceptionCodeText
    int parameterCount = 0;
    LwRegisters registers{};
    const char* exceptionText = nullptr;  // of an uncaught std::exception
};

struct LwFaultHandlers {
    void (*report)(const LwFault&);

    // Ends the process. It also runs when the report hangs or crashes, so it may use no heap and no lock.
    void (*finish)();
};

void lwInstallFaultHandlers(LwFaultHandlers handlers);

// Shows the UTF-8 texts in a box of another process, or on standard error without a display, then ends this one
// with a failure code and no clean-up. It uses no heap and no lock.
[[noreturn]] void lwExitWithAlert(const char* title, const char* text, const char* detail);

// Gives the thread that makes it a stack to report the overflow of its own stack on.
class LwSignalStack {
public:
    LwSignalStack();
    ~LwSignalStack();

private:
    std::unique_ptr<char[]> memory_;
};
