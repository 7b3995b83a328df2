#include "platform/faults.h"

#include <spawn.h>
#include <sys/wait.h>
#include <ucontext.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>

namespace {

constexpr std::size_t kSignalStackBytes = 256 * 1024;
constexpr unsigned kReportSeconds = 10;
constexpr int kFailureExitCode = 255;
constexpr char kAlertProgram[] = "karvo-alert";

constexpr std::uint32_t kAccessViolation = 0xC0000005;
constexpr std::uint32_t kStackOverflow = 0xC00000FD;
constexpr std::uint32_t kUncaughtException = 0xE06D7363;
constexpr int kAnyCause = 0;

struct SignalCode {
    int signal;
    int cause;
    std::uint32_t code;
};

// The first row that fits holds.
constexpr SignalCode kSignalCodes[] = {
    {SIGSEGV, kAnyCause, kAccessViolation}, {SIGBUS, BUS_ADRALN, 0x80000002}, {SIGBUS, kAnyCause, 0xC0000006},
    {SIGILL, ILL_PRVOPC, 0xC0000096},       {SIGILL, kAnyCause, 0xC000001D},  {SIGTRAP, TRAP_TRACE, 0x80000004},
    {SIGTRAP, kAnyCause, 0x80000003},       {SIGFPE, FPE_INTDIV, 0xC0000094}, {SIGFPE, FPE_INTOVF, 0xC0000095},
    {SIGFPE, FPE_FLTDIV, 0xC000008E},       {SIGFPE, FPE_FLTOVF, 0xC0000091}, {SIGFPE, FPE_FLTUND, 0xC0000093},
    {SIGFPE, FPE_FLTRES, 0xC000008F},       {SIGFPE, FPE_FLTSUB, 0xC000008C}, {SIGFPE, kAnyCause, 0xC0000090},
    {SIGABRT, kAnyCause, 0x40000015},
};

LwFaultHandlers installed;
thread_local bool reporting = false;

// A signal's context holds no data segments, but neither the kernel nor the handler changes them.
std::uintptr_t dataSegment() {
    std::uint16_t selector = 0;
    asm volatile("mov %%ds, %0" : "=r"(selector));
    return selector;
}

std::uintptr_t extraSegment() {
    std::uint16_t selector = 0;
    asm volatile("mov %%es, %0" : "=r"(selector));
    return selector;
}

LwRegisters registersOf(const ucontext_t& context) {
    const auto value = [&](int index) { return static_cast<std::uintptr_t>(context.uc_mcontext.gregs[index]); };
    const auto segment = [&](int index) { return value(REG_CSGSFS) >> 16 * index & 0xFFFF; };
    return {value(REG_RAX), value(REG_RBX), value(REG_RCX), value(REG_RDX), value(REG_RSI), value(REG_RDI),
            value(REG_RBP), value(REG_RSP), value(REG_RIP), value(REG_EFL), segment(0),     segment(3),
            dataSegment(),  extraSegment(), segment(2),     segment(1)};
}

// The kernel tells an overflow from another bad access only by where it is: next to the stack pointer.
bool isStackOverflow(const siginfo_t& signal, const LwRegisters& registers) {
    constexpr std::uintptr_t kLargestFrame = 64 * 1024;
    const auto address = reinterpret_cast<std::uintptr_t>(signal.si_addr);
    return signal.si_signo == SIGSEGV && address + kLargestFrame > registers.rsp &&
           address < registers.rsp + kLargestFrame;
}

std::uint32_t codeOf(const siginfo_t& signal, const LwRegisters& registers) {
    if (isStackOverflow(signal, registers))
        return kStackOverflow;
    for (const SignalCode& row : kSignalCodes) {
        if (row.signal == signal.si_signo && (row.cause == kAnyCause || row.cause == signal.si_code))
            return row.code;
    }
    return 0;
}

// The report needs the heap and the log's lock, either of which the fault may have broken. An alarm or a second
// fault therefore goes straight on to the end.
[[noreturn]] void handle(const LwFault& fault) {
    if (! reporting) {
        reporting = true;
        std::signal(SIGALRM, [](int) { installed.finish(); });
        alarm(kReportSeconds);
        installed.report(fault);
    }
    alarm(0);
    installed.finish();
    _exit(kFailureExitCode);
}

void onSignal(int, siginfo_t* signal, void* context) {
    LwFault fault{.registers = registersOf(*static_cast<ucontext_t*>(context))};
    fault.code = codeOf(*signal, fault.registers);
    fault.parameterCount = fault.code == kAccessViolation ? 2 : 0;  // the kind of access and its address
    handle(fault);
}

[[noreturn]] void onTerminate() {
    ucontext_t context{};
    getcontext(&context);
    LwFault fault{.code = kUncaughtException, .registers = registersOf(context)};
    try {
        if (const std::exception_ptr uncaught = std::current_exception())
            std::rethrow_exception(uncaught);
    } catch (const std::exception& exception) {
        fault.exceptionText = exception.what();
    } catch (...) {
        fault.exceptionText = "";
    }
    handle(fault);
}

bool showAlert(const char* title, const char* text, const char* detail) {
    char program[PATH_MAX + sizeof kAlertProgram] = {};
    if ((! getenv("DISPLAY") && ! getenv("WAYLAND_DISPLAY")) || readlink("/proc/self/exe", program, PATH_MAX) <= 0)
        return false;
    std::memcpy(std::strrchr(program, '/') + 1, kAlertProgram, sizeof kAlertProgram);
    const char* argv[] = {program, title, text, detail, nullptr};
    pid_t child = 0;
    int status = 0;
    return posix_spawn(&child, program, nullptr, nullptr, const_cast<char**>(argv), environ) == 0 &&
           TEMP_FAILURE_RETRY(waitpid(child, &status, 0)) == child && status == 0;
}

}  // namespace

void lwInstallFaultHandlers(LwFaultHandlers handlers) {
    installed = handlers;
    struct sigaction action {};
    action.sa_sigaction = onSignal;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_NODEFER;
    for (const SignalCode& row : kSignalCodes)
        sigaction(row.signal, &action, nullptr);
    std::set_terminate(onTerminate);

    // A peer that hangs up, or a file over the user's size limit, is a failed write and no reason to die.
    std::signal(SIGPIPE, SIG_IGN);
    std::signal(SIGXFSZ, SIG_IGN);
}

void lwExitWithAlert(const char* title, const char* text, const char* detail) {
    if (! showAlert(title, text, detail)) {
        for (const char* part : {title, ": ", text, detail, "\n"}) {
            if (write(STDERR_FILENO, part, std::strlen(part)) < 0)
                break;
        }
    }
    _exit(kFailureExitCode);
}

LwSignalStack::LwSignalStack() {
    // A sanitizer brings its own, and frees whichever it finds when the thread ends.
    stack_t stack{};
    if (sigaltstack(nullptr, &stack) != 0 || ! (stack.ss_flags & SS_DISABLE))
        return;
    memory_ = std::make_unique_for_overwrite<char[]>(kSignalStackBytes);
    stack = {.ss_sp = memory_.get(), .ss_size = kSignalStackBytes};
    sigaltstack(&stack, nullptr);
}

LwSignalStack::~LwSignalStack() {
    const stack_t none{.ss_flags = SS_DISABLE};
    if (memory_)
        sigaltstack(&none, nullptr);
}
