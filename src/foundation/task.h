// The unit of work that pools and the user-interface thread run.
#pragma once

#include <tuple>
#include <utility>

#include "foundation/object.h"

// A task, and all that it holds, may be destroyed on any thread.
class LwThreadTask : public LwObjectMT {
public:
    virtual void run() = 0;
};

using LwTaskPtr = LwObjectPtr<LwThreadTask>;

// Holds copies of its arguments; a reference parameter binds to the task's own copy.
template <typename Function, typename... Arguments>
class LwThreadTaskFunction final : public LwThreadTask {
public:
    explicit LwThreadTaskFunction(Function function, Arguments... arguments)
        : function_(std::move(function)), arguments_(std::move(arguments)...) {}

    void run() override { static_cast<void>(std::apply(function_, arguments_)); }

private:
    Function function_;
    std::tuple<Arguments...> arguments_;
};

// Takes a lambda, a function with its arguments, or (&Class::method, object, arguments). The object is not owned.
template <typename Function, typename... Arguments>
LwTaskPtr lwMakeTask(Function function, Arguments... arguments) {
    return new LwThreadTaskFunction<Function, Arguments...>(std::move(function), std::move(arguments)...);
}
