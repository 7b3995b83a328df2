#include "e2e/failing_disk.h"

#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>

#include <csignal>

#include "platform/encoding.h"
#include "platform/files.h"
#include "support/wait_until.h"

namespace {

class LimitedProcess final : public FailingDisk {
public:
    LimitedProcess() {
        std::signal(SIGXFSZ, SIG_IGN);  // as the programs do
        getrlimit(RLIMIT_FSIZE, &usual_);
    }
    ~LimitedProcess() override { setrlimit(RLIMIT_FSIZE, &usual_); }

    bool setFailing(bool failing) override {
        const rlimit limit{failing ? 0 : usual_.rlim_cur, usual_.rlim_max};
        return setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }

private:
    rlimit usual_{};
};

class MountedDisk final : public FailingDisk {
public:
    MountedDisk(std::wstring folder, Kind kind) : folder_(std::move(folder)), kind_(kind) {}
    ~MountedDisk() override { umount2(lwNativePath(folder_).c_str(), MNT_DETACH); }

    // In a name space of its own, so that the mount ends with the process and no other sees it.
    bool mountPrivately() const {
        return unshare(CLONE_NEWNS) == 0 && mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
               mountWith(0);
    }

    bool setFailing(bool failing) override {
        if (kind_ == Kind::Full)
            return failing ? fill() : lwDeleteFile(filler());
        // Refused while any file is open for writing.
        return waitUntil([&] { return mountWith(MS_REMOUNT | (failing ? MS_RDONLY : 0)); });
    }

private:
    bool mountWith(unsigned long flags) const {
        return mount("tmpfs", lwNativePath(folder_).c_str(), "tmpfs", flags, "size=16m") == 0;
    }

    bool fill() const {
        const std::string megabyte(1 << 20, '\0');
        while (lwAppendToFile(filler(), megabyte)) {
        }
        return lwPathExists(filler());
    }

    std::wstring filler() const { return folder_ + L"filler"; }

    std::wstring folder_;
    Kind kind_;
};

}  // namespace

std::unique_ptr<FailingDisk> FailingDisk::at(const std::wstring& folder, Kind kind) {
    lwCreateDirectories(folder);
    if (kind == Kind::SizeLimit)
        return std::make_unique<LimitedProcess>();
    auto disk = std::make_unique<MountedDisk>(folder, kind);
    return disk->mountPrivately() ? std::move(disk) : nullptr;
}
