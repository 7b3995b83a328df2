#include "platform/memory.h"

#include <malloc.h>

void lwKeepFreedMemory() {
    constexpr int kMegabyte = 1 << 20;
    mallopt(M_MMAP_THRESHOLD, 32 * kMegabyte);  // the most that it accepts
    mallopt(M_TOP_PAD, 64 * kMegabyte);         // one heap of a thread; with less, an emptied heap is unmapped
    mallopt(M_TRIM_THRESHOLD, 128 * kMegabyte);
}
