// Another program, started with this one's environment. It is killed, at the latest, when its owner goes.
#pragma once

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <stdexcept>
#include <string>
#include <vector>

class ChildProcess {
public:
    explicit ChildProcess(std::vector<std::string> arguments) {
        std::vector<char*> pointers;
        pointers.reserve(arguments.size() + 1);
        for (std::string& argument : arguments)
            pointers.push_back(argument.data());
        pointers.push_back(nullptr);
        if (posix_spawn(&id_, pointers[0], nullptr, nullptr, pointers.data(), environ) != 0)
            throw std::runtime_error("cannot start " + arguments[0]);
    }
    ~ChildProcess() { kill(); }
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    pid_t id() const { return id_; }

    bool hasEnded() { return ended_ = ended_ || waitpid(id_, &status_, WNOHANG) == id_; }

    // Returns the wait status, which is its own if it had ended before.
    int kill() {
        if (! hasEnded()) {
            ::kill(id_, SIGKILL);
            ended_ = waitpid(id_, &status_, 0) == id_;
        }
        return status_;
    }

private:
    pid_t id_ = 0;
    int status_ = 0;
    bool ended_ = false;
};
