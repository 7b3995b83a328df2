// How the C library's allocator treats large blocks.
#pragma once

// Every sheet needs the same few dozen megabytes of images. By default each is handed back to the system and
// faulted in again, which takes as long as recognition itself and makes the workers queue in the kernel.
void lwKeepFreedMemory();
