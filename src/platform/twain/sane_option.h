// One option of a SANE device, found by name. Setting one that the device lacks does nothing.
#pragma once

#include <sane/sane.h>

#include <string>
#include <string_view>
#include <vector>

class LwSaneOption {
public:
    LwSaneOption(SANE_Handle handle, std::string_view name);

    // The texts that it may be set to.
    std::vector<std::string> choices() const;

    std::string text() const;
    double number() const;  // 0 when it is none

    bool set(const std::string& text) const;

    // Takes the smallest value on offer that is not below the wish, else the largest. A switch takes 0 or 1.
    bool set(double wish) const;

private:
    bool is(SANE_Value_Type type) const { return descriptor_ && descriptor_->type == type; }
    bool isNumber() const;
    SANE_Word offeredFor(SANE_Word wish) const;
    bool control(SANE_Action action, void* value) const;

    SANE_Handle handle_;
    SANE_Int index_ = 0;
    const SANE_Option_Descriptor* descriptor_ = nullptr;
};
