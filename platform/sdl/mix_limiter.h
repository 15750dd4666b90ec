#pragma once
// The last stage of the mix: the sounds are mixed with headroom (so their sum never clips
// on the way), then brought back up here and held under a ceiling by a look-ahead limiter.
// The gain falls smoothly before a peak arrives and rises slowly after it, so a loud
// moment is turned down rather than clipped, and nothing changes while the mix stays
// under the ceiling. Plain code: the SDL backend runs it on every buffer the mixer made.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

namespace platform {

class MixLimiter {
public:
    // channels: interleaved samples a frame; makeup: the gain that undoes the headroom;
    // ceiling: the highest sample magnitude let through (1.0 is full scale); rate: frames
    // a second, for the look-ahead and release times.
    MixLimiter(int channels, int rate, float makeup, float ceiling);
    // In place, 16-bit signed interleaved; the output is delayed by lookahead() frames.
    void process(int16_t* samples, size_t frames);
    int lookahead() const { return lookahead_; }
    // The gain applied last (1 when idle), for tests and measurements.
    float gain() const { return gain_; }

private:
    int channels_;
    int lookahead_;
    float makeup_, ceiling_, release_;
    std::vector<float> delay_;  // lookahead_ frames of channels_ samples, a ring
    size_t delayAt_ = 0;
    // The running minimum of the wanted gain over the look-ahead window (index, gain).
    std::deque<std::pair<uint64_t, float>> minimum_;
    std::vector<float> box_;  // the last lookahead_ held gains, averaged
    size_t boxAt_ = 0;
    double boxSum_;
    float held_ = 1.0f;
    float gain_ = 1.0f;
    uint64_t frame_ = 0;
};

}  // namespace platform
