// The command line of the two sheet tools.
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

    unsigned number(const std::string& name, unsigned fallback) {
        const auto option = std::ranges::find(arguments_, name);
        if (option == arguments_.end())
            return fallback;
        const std::string text = option + 1 == arguments_.end() ? "" : option[1];
        unsigned value = 0;
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
        if (error != std::errc() || end != text.data() + text.size())
            throw std::invalid_argument(name + " needs a number");
        arguments_.erase(option, option + 2);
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
