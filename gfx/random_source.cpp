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

bool RandomSource::setState(const int32_t words[Degree], int front, int rear) {
    // The front runs Separation words ahead of the rear, round the ring.
    if (front < 0 || front >= Degree || rear < 0 || rear >= Degree) return false;
    if ((rear + Separation) % Degree != front) return false;
    for (int i = 0; i < Degree; ++i) words_[i] = words[i];
    front_ = front;
    rear_ = rear;
    return true;
}

bool RandomSource::operator==(const RandomSource& o) const {
    if (front_ != o.front_ || rear_ != o.rear_) return false;
    for (int i = 0; i < Degree; ++i)
        if (words_[i] != o.words_[i]) return false;
    return true;
}
