// crash_on_demand HOW LOG: fails on a worker thread in the way named.

#include <unistd.h>

#include <map>
#include <stdexcept>

#include "foundation/check.h"
#include "foundation/crash_report.h"
#include "foundation/log.h"
#include "foundation/text.h"
#include "foundation/thread_pool.h"

#define LIMIT (1 + 1)

namespace {

volatile int zero = 0;
int* volatile nowhere = nullptr;

int recurse(int depth) {
    volatile char frame[512] = {static_cast<char>(depth)};
    return zero ? 0 : recurse(depth + 1) + frame[zero];
}

// The report reads the exception's text, and crashes in its turn.
struct Poisoned : std::exception {
    const char* what() const noexcept override { return reinterpret_cast<const char*>(nowhere + 1); }
};

const std::map<std::string, void (*)()> kFailures{
    {"check", [] { QV_ASSERT(zero > LIMIT); }},
    {"access", [] { *nowhere = 1; }},
    {"overflow", [] { zero = recurse(0); }},
    {"divide", [] { zero = getpid() / zero; }},
    {"throw", [] { throw std::runtime_error("no such thing"); }},
    {"twice", [] { throw Poisoned(); }},
};

}  // namespace

int main(int argc, char* argv[]) {
    const QvUnhandledExceptionFilterInit filter;
    if (argc != 3)
        return 2;
    qvSetLogFile(lwFromNativePath(argv[2]));
    LwThreadPool pool;
    pool.setThreadCount(1);
    pool.post(lwMakeTask(kFailures.at(argv[1])));
    pool.waitUntilIdle();
}
