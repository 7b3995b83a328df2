// A shared library that is loaded at run time and stays so for the life of this object.
#pragma once

#include <string>

class LwSharedLibrary {
public:
    explicit LwSharedLibrary(const std::string& path);
    ~LwSharedLibrary();
    LwSharedLibrary(const LwSharedLibrary&) = delete;
    LwSharedLibrary& operator=(const LwSharedLibrary&) = delete;

    // False when the library could not be loaded or does not export the name.
    template <typename Function>
    bool resolve(const char* name, Function*& function) const {
        function = reinterpret_cast<Function*>(addressOf(name));
        return function != nullptr;
    }

private:
    void* addressOf(const char* name) const;

    void* handle_;
};
