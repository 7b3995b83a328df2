// The short form of the search: every target's seeds, as they are and blindly mutated.
#include <gtest/gtest.h>

#include <random>

#include "fuzz/fuzz_target.h"

namespace {

constexpr int kMutantsPerSeed = 30;

std::string mutated(std::string input, std::mt19937& random) {
    const size_t place = random() % input.size();
    switch (random() % 4) {
        case 0: return input.substr(0, place);
        case 1: return input.erase(place, 1 + random() % 8);
        case 2: return input.insert(place, std::to_string(random() >> random() % 32));
        default: input[place] = static_cast<char>(input[place] ^ (1 << random() % 8)); return input;
    }
}

using Mutations = testing::TestWithParam<const FuzzTarget*>;

TEST_P(Mutations, EndInNoCrashOrFailedCheck) {
    std::mt19937 random(1);
    const std::vector<std::string> seeds = GetParam()->seeds();
    ASSERT_FALSE(seeds.empty());
    for (const std::string& seed : seeds) {
        GetParam()->run(seed);
        for (int i = 0; i < kMutantsPerSeed; ++i)
            GetParam()->run(mutated(seed, random));
    }
}

INSTANTIATE_TEST_SUITE_P(Fuzz, Mutations, testing::ValuesIn(kFuzzTargets),
                         [](const auto& target) { return target.param->name; });

}  // namespace
