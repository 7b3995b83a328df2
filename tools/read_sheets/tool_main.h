// The entry of a developer's tool: a mistake on its command line gets the usage, any other failure its message.
#pragma once

#include <iostream>
#include <stdexcept>
#include <string_view>

// `run` throws std::invalid_argument for a wrong command line. Returns the exit status.
template <typename Run>
int runTool(std::string_view name, std::string_view usage, Run run) {
    try {
        run();
        return 0;
    } catch (const std::invalid_argument& error) {
        std::cerr << name << ": " << error.what() << '\n' << usage;
        return 2;
    } catch (const std::exception& error) {
        std::cerr << name << ": " << error.what() << '\n';
        return 1;
    }
}
