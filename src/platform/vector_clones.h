// Marks a function whose loops gain by wide vectors. It is compiled twice, and the loader picks the one that the
// processor can run. Neither fuses multiplications with additions, so both give the same results.
#pragma once

// The choice is made before a sanitizer's run time is ready for it.
#if defined(__clang__) || defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define LW_VECTOR_CLONES
#else
#define LW_VECTOR_CLONES [[gnu::target_clones("avx2", "default"), gnu::flatten]]
#endif
