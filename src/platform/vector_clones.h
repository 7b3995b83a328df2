// Marks a function whose loops gain by wide vectors. It is compiled twice, and the loader picks the one that the
// processor can run. Neither fuses multiplications with additions, so both give the same results. Code that writes
// its lanes out chooses between its two forms itself, by lwHasWideVectors.
#pragma once

// The choice is made before a sanitizer's run time is ready for it.
#if defined(__clang__) || defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define LW_VECTOR_CLONES
#else
#define LW_VECTOR_CLONES [[gnu::target_clones("avx2", "default"), gnu::flatten]]
#endif

// Whether the processor has 32-byte vectors (AVX2), asked once for the whole process.
inline bool lwHasWideVectors() {
    static const bool wide = __builtin_cpu_supports("avx2");
    return wide;
}
