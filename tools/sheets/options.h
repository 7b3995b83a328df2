// The command line of the tools that make sheets.
#pragma once

#include <algorithm>
#include <charconv>
#include <iostream>
#include <stdexcept>
#include <string>
#include <vector>

namespace sheets {

// Each option is taken out as it is asked for, so that whatever remains is either a plain argument or a mistake.
class Options {
public:
    Options(int argc, char** argv) : arguments_(argv + 1, argv + argc) {}

    bool flag(const std::string& name) { return std::erase(arguments_, name) > 0; }

    // Empty when the option is not given.
    std::string text(const std::string& name) {
        const auto option = std::ranges::find(arguments_, name);
        if (option == arguments_.end())
            return {};
        if (option + 1 == arguments_.end() || option[1].empty())
            throw std::invalid_argument(name + " needs a value");
        std::string value = option[1];
        arguments_.erase(option, option + 2);
        return value;
    }

    unsigned number(const std::string& name, unsigned fallback) {
        const std::string digits = text(name);
        if (digits.empty())
            return fallback;
        unsigned value = 0;
        const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
        if (error != std::errc() || end != digits.data() + digits.size())
            throw std::invalid_argument(name + " needs a number");
        return value;
    }

    std::vector<std::string> rest(size_t count) const {
        if (arguments_.size() != count ||
            std::ranges::any_of(arguments_, [](const std::string& a) { return a.starts_with('-'); }))
            throw std::invalid_argument("wrong arguments");
        return arguments_;
    }

private:
    std::vector<std::string> arguments_;
};

// The exit code of a tool that reports its failures by exceptions.
inline int runTool(void (*run)(Options), const Options& options, const char* usage) {
    try {
        run(options);
        return 0;
    } catch (const std::invalid_argument& error) {
        std::cerr << error.what() << '\n' << usage << '\n';
        return 2;
    } catch (const std::exception& error) {
        std::cerr << error.what() << '\n';
        return 1;
    }
}

}  // namespace sheets
