#include "support/temp_folder.h"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include "platform/encoding.h"
#include "platform/files.h"

TempFolder::TempFolder() : TempFolder(std::filesystem::temp_directory_path()) {}

TempFolder::TempFolder(const std::string& parent) {
    std::string name = parent + "/karvo-XXXXXX";
    if (! mkdtemp(name.data()))
        throw std::runtime_error("cannot make a folder in " + parent);
    path_ = lwFromNativePath(name) + L"/";
}

TempFolder::~TempFolder() {
    lwDeleteDirectory(path_);
}

std::wstring TempFolder::write(const std::wstring& name, const std::string& bytes) const {
    std::wstring path = path_ + name;
    lwDeleteFile(path);
    if (! lwCreateDirectories(path) || ! lwAppendToFile(path, bytes))
        throw std::runtime_error("cannot write " + lwNativePath(path));
    return path;
}
