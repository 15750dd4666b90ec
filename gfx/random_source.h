#pragma once
// The game's random numbers: an additive feedback generator over 34 words, r[i] = r[i-31]
// + r[i-3], seeded through the 16807 multiplier and run 310 steps before its first number,
// each number the word shifted down by one (0 to 2^31 - 1). It is the sequence the GNU C
// library's srand/rand give, kept as our own so every build of the game (other C
// libraries, the browser) draws the same numbers from the same seed.
//
// It is a plain value: copying it copies where the sequence stands. The game owns one,
// seeded at start-up; each match draws from a copy of its own.
#include <cstdint>

class RandomSource {
public:
    explicit RandomSource(unsigned seed = 1) { seed_(seed); }
    void seed(unsigned seed) { seed_(seed); }
    // 0 to 2^31 - 1.
    int32_t next();
    // 0 when n <= 0; else the next number modulo n.
    int below(int n) { return n <= 0 ? 0 : next() % n; }

    // Where the sequence stands: the words and the two places in them. A saved match keeps
    // these, so that it draws on from exactly there.
    static constexpr int Degree = 31, Separation = 3;
    const int32_t* words() const { return words_; }
    int front() const { return front_; }
    int rear() const { return rear_; }
    // False (and nothing changed) when the places are not a pair the generator can be in.
    bool setState(const int32_t words[Degree], int front, int rear);

    bool operator==(const RandomSource& o) const;
    bool operator!=(const RandomSource& o) const { return !(*this == o); }

private:
    void seed_(unsigned seed);
    int32_t words_[Degree] = {};
    int front_ = Separation, rear_ = 0;
};
