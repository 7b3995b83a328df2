// Must not build: the format wants a number where it is given a string.
#include "foundation/log.h"

void logMisfit() {
    qvLogf(L"第%d题", L"一");
}
