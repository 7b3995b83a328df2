// Disks that fill up or turn read-only, and recover.
#pragma once

#include <memory>
#include <string>

class FailingDisk {
public:
    enum class Kind {
        SizeLimit,  // files can be made but take no bytes; needs no privilege
        Full,
        ReadOnly,
    };

    // Null where this process may not mount. Only threads that the caller starts afterwards see the mount.
    static std::unique_ptr<FailingDisk> at(const std::wstring& folder, Kind kind);

    virtual ~FailingDisk() = default;
    [[nodiscard]] virtual bool setFailing(bool failing) = 0;
};
