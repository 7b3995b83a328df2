// Sets an environment variable for a scope. Make it before the threads that read the environment start.
#pragma once

#include <cstdlib>
#include <optional>
#include <string>

#include "platform/system.h"

class ScopedEnv {
public:
    ScopedEnv(std::string name, const std::string& value) : name_(std::move(name)), old_(lwEnvironmentValue(name_)) {
        setenv(name_.c_str(), value.c_str(), 1);
    }
    ~ScopedEnv() { old_ ? setenv(name_.c_str(), old_->c_str(), 1) : unsetenv(name_.c_str()); }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string name_;
    std::optional<std::string> old_;
};
