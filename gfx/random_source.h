#pragma once
// The game's random numbers: an additive feedback generator over 34 words, r[i] = r[i-31]
// + r[i-3], seeded through the 16807 multiplier and run 310 steps before its first number,
// each number the word shifted down by one (0 to 2^31 - 1). It is the sequence the GNU C
// library's srand/rand give, kept as our own so every build of the game (other C
// libraries, the browser) draws the same numbers from the same seed.
#include <cstdint>

class RandomSource {
public:
    explicit RandomSource(unsigned seed = 1) { seed_(seed); }
    void seed(unsigned seed) { seed_(seed); }
    // 0 to 2^31 - 1.
    int32_t next();

private:
    void seed_(unsigned seed);
    static constexpr int Degree = 31, Separation = 3;
    int32_t words_[Degree] = {};
    int front_ = Separation, rear_ = 0;
};
