#include "gfx/random_source.h"

void RandomSource::seed_(unsigned seed) {
    // Seed 0 would leave every word 0; it is taken as 1.
    int32_t word = static_cast<int32_t>(seed == 0 ? 1u : seed);
    words_[0] = word;
    for (int i = 1; i < Degree; ++i) {
        // 16807 * word mod (2^31 - 1) without overflow (Schrage's method), in signed 32-bit
        // arithmetic: a seed above 2^31 - 1 starts as a negative word.
        const int32_t hi = word / 127773, lo = word % 127773;
        word = 16807 * lo - 2836 * hi;
        if (word < 0) word += 2147483647;
        words_[i] = word;
    }
    front_ = Separation;
    rear_ = 0;
    for (int i = 0; i < Degree * 10; ++i) next();
}

int32_t RandomSource::next() {
    // Unsigned: the words add modulo 2^32.
    const uint32_t sum =
        static_cast<uint32_t>(words_[front_]) + static_cast<uint32_t>(words_[rear_]);
    words_[front_] = static_cast<int32_t>(sum);
    if (++front_ == Degree) front_ = 0;
    if (++rear_ == Degree) rear_ = 0;
    return static_cast<int32_t>(sum >> 1);
}
