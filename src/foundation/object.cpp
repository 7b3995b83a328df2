#include "foundation/object.h"

void LwObjectMT::release() {
    if (refCount_.fetch_sub(1, std::memory_order_acq_rel) == 1)
        delete this;
}
