#include "platform/twain/manager.h"

#include <sane/sane.h>

#include <algorithm>
#include <memory>

#include "platform/encoding.h"
#include "platform/twain/source.h"

namespace {

// Outlives the session, so that the next choice starts on the scanner that was used last.
std::string lastOpenedDevice;

class Manager {
public:
    explicit Manager(LwTwainParent& parent) : parent_(parent) {
        const SANE_Device** devices = nullptr;
        if (sane_get_devices(&devices, SANE_FALSE) != SANE_STATUS_GOOD)
            return;
        for (; *devices; ++devices) {
            sources_.push_back({.Manufacturer = (*devices)->vendor,
                                .ProductFamily = (*devices)->model,
                                .ProductName = (*devices)->name});
        }
    }

    ~Manager() {
        source.reset();
        sane_exit();
    }

    TW_RESULT onIdentity(TW_MESSAGE message, TW_IDENTITY& identity) {
        switch (message) {
            case MSG_GETDEFAULT: return describe(defaultIndex(), identity);
            case MSG_GETFIRST: return describe(0, identity);
            case MSG_USERSELECT: return letOperatorChoose(identity);
            case MSG_OPENDS: return openSource(identity);
            case MSG_CLOSEDS: source.reset(); return TWRC_SUCCESS;
            default: return TWRC_FAILURE;
        }
    }

    std::unique_ptr<LwSaneSource> source;

private:
    std::size_t defaultIndex() const {
        const auto last = std::ranges::find(sources_, lastOpenedDevice, &TW_IDENTITY::ProductName);
        return last == sources_.end() ? 0 : last - sources_.begin();
    }

    TW_RESULT describe(std::size_t index, TW_IDENTITY& identity) const {
        if (index >= sources_.size())
            return TWRC_FAILURE;
        identity = sources_[index];
        return TWRC_SUCCESS;
    }

    TW_RESULT letOperatorChoose(TW_IDENTITY& identity) const {
        std::vector<std::wstring> names;
        names.reserve(sources_.size());
        for (const TW_IDENTITY& each : sources_)
            names.push_back(
                lwUtf8ToWstring(each.Manufacturer + " " + each.ProductFamily + " (" + each.ProductName + ")"));
        const std::optional<std::size_t> chosen = parent_.chooseSource(names, defaultIndex());
        return chosen ? describe(*chosen, identity) : TWRC_CANCEL;
    }

    TW_RESULT openSource(const TW_IDENTITY& identity) {
        SANE_Handle handle = nullptr;
        if (source || sane_open(identity.ProductName.c_str(), &handle) != SANE_STATUS_GOOD)
            return TWRC_FAILURE;
        source = std::make_unique<LwSaneSource>(handle);
        lastOpenedDevice = identity.ProductName;
        return TWRC_SUCCESS;
    }

    LwTwainParent& parent_;
    std::vector<TW_IDENTITY> sources_;
};

std::unique_ptr<Manager> manager;

TW_RESULT openManager(LwTwainParent& parent) {
    if (manager || sane_init(nullptr, nullptr) != SANE_STATUS_GOOD)
        return TWRC_FAILURE;
    manager = std::make_unique<Manager>(parent);
    return TWRC_SUCCESS;
}

}  // namespace

TW_RESULT DSM_Entry(TW_IDENTITY*, TW_IDENTITY* destination, TW_GROUP, TW_ARGUMENT argument, TW_MESSAGE message,
                    void* data) {
    if (message == MSG_OPENDSM)
        return openManager(*static_cast<LwTwainParent*>(data));
    if (! manager)
        return TWRC_FAILURE;
    if (message == MSG_CLOSEDSM) {
        manager.reset();
        return TWRC_SUCCESS;
    }
    if (argument == DAT_IDENTITY)
        return manager->onIdentity(message, *static_cast<TW_IDENTITY*>(data));
    return destination && manager->source ? manager->source->call(argument, message, data) : TWRC_FAILURE;
}
