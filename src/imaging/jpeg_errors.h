// How libjpeg's errors come back to our decoder and encoder: as a jump out of the library, never as an exit.
#pragma once

#include <csetjmp>

// jpeglib.h needs FILE and size_t declared before it.
// clang-format off
#include <cstdio>
#include <jpeglib.h>
// clang-format on

// The library reports an error by calling error_exit, which must not return: it jumps to where `back` was set.
// Only plain C frames lie between that place and the library's call, so the jump skips no destructor.
struct LwcvJpegErrors {
    jpeg_error_mgr manager{};
    std::jmp_buf back{};
};

// The manager to give the library's `err`. Warnings, such as of damaged data, change no pixel and are not printed.
jpeg_error_mgr* lwcvJpegErrorsOf(LwcvJpegErrors& errors);
