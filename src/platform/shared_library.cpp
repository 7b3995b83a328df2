#include "platform/shared_library.h"

#include <dlfcn.h>

LwSharedLibrary::LwSharedLibrary(const std::string& path) : handle_(dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL)) {}

LwSharedLibrary::~LwSharedLibrary() {
    if (handle_ != nullptr)
        dlclose(handle_);
}

void* LwSharedLibrary::addressOf(const char* name) const {
    return handle_ != nullptr ? dlsym(handle_, name) : nullptr;
}
