// Seeded chance that, unlike the distributions of <random>, is the same with every standard library.
#pragma once

#include <opencv2/core.hpp>

#include <cstdint>
#include <iterator>

namespace sheets {

// One seed serves several purposes without their rolls being related.
enum class Purpose { Design, Answers, Scanner, Pencil, Pupil, Teacher, Noise };

class Dice {
public:
    Dice(unsigned seed, Purpose purpose) : rng_(scramble((uint64_t{seed} << 8) + static_cast<uint64_t>(purpose))) {}

    double real(double low, double high) { return rng_.uniform(low, high); }
    double within(double limit) { return real(-limit, limit); }
    cv::Point2d offset(double limit) { return {within(limit), within(limit)}; }
    int whole(int first, int last) { return rng_.uniform(first, last + 1); }
    bool chance(double probability) { return real(0, 1) < probability; }
    void fillNormal(cv::Mat& values, double sigma) { rng_.fill(values.reshape(1), cv::RNG::NORMAL, 0, sigma); }

    template <typename List>
    auto pick(const List& list) {
        return list[whole(0, static_cast<int>(std::size(list)) - 1)];
    }

private:
    // SplitMix64: the generator's first rolls would otherwise be alike for neighbouring seeds.
    static uint64_t scramble(uint64_t value) {
        value += 0x9E3779B97F4A7C15;
        value = (value ^ (value >> 30)) * 0xBF58476D1CE4E5B9;
        value = (value ^ (value >> 27)) * 0x94D049BB133111EB;
        return value ^ (value >> 31);
    }

    cv::RNG rng_;
};

}  // namespace sheets
