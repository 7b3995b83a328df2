// The tests of this folder come in two sizes: a few seconds each, or the whole soak when SOAK is set.
#pragma once

#include <cstdlib>

inline int soakSize(int brief, int whole) {
    return std::getenv("SOAK") ? whole : brief;
}
