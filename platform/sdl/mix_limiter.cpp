#include "platform/sdl/mix_limiter.h"

#include <algorithm>
#include <cmath>

namespace platform {

MixLimiter::MixLimiter(int channels, int rate, float makeup, float ceiling)
    : channels_(channels < 1 ? 1 : channels),
      // 1.5 ms: long enough for a smooth turn-down, short enough not to be heard as a lag
      lookahead_(std::max(8, rate * 3 / 2000)), makeup_(makeup), ceiling_(ceiling),
      // back up by about 63 % in 60 ms
      release_(1.0f - std::exp(-1.0f / (0.060f * static_cast<float>(rate > 0 ? rate : 44100)))),
      delay_(static_cast<size_t>(lookahead_ * channels_), 0.0f),
      box_(static_cast<size_t>(lookahead_), 1.0f), boxSum_(static_cast<double>(lookahead_)) {}

void MixLimiter::process(int16_t* samples, size_t frames) {
    const size_t ch = static_cast<size_t>(channels_);
    const size_t window = static_cast<size_t>(lookahead_);
    for (size_t f = 0; f < frames; ++f) {
        int16_t* frame = samples + f * ch;
        float peak = 0.0f;
        float in[8];
        const size_t n = std::min<size_t>(ch, 8);
        for (size_t c = 0; c < n; ++c) {
            in[c] = static_cast<float>(frame[c]) * (makeup_ / 32768.0f);
            peak = std::max(peak, std::fabs(in[c]));
        }
        float wanted = peak > ceiling_ ? ceiling_ / peak : 1.0f;
        // The smallest wanted gain of this frame and the look-ahead before it.
        while (!minimum_.empty() && minimum_.back().second >= wanted) minimum_.pop_back();
        minimum_.emplace_back(frame_, wanted);
        while (minimum_.front().first + window < frame_) minimum_.pop_front();
        // Falls at once to that minimum, rises slowly; never above it.
        held_ = std::min(minimum_.front().second, held_ + (1.0f - held_) * release_);
        // Averaged over the window: the average of the window ending a look-ahead after a
        // peak holds only gains at or below the peak's own, so the ceiling is kept.
        boxSum_ += static_cast<double>(held_) - static_cast<double>(box_[boxAt_]);
        box_[boxAt_] = held_;
        boxAt_ = (boxAt_ + 1) % window;
        gain_ = static_cast<float>(boxSum_ / static_cast<double>(window));
        float* delayed = &delay_[delayAt_ * ch];
        for (size_t c = 0; c < ch; ++c) {
            float out = c < n ? delayed[c] * gain_ : 0.0f;
            delayed[c] = c < n ? in[c] : 0.0f;
            long v = std::lround(out * 32767.0f);
            frame[c] = static_cast<int16_t>(std::clamp(v, -32768L, 32767L));
        }
        delayAt_ = (delayAt_ + 1) % window;
        ++frame_;
    }
}

}  // namespace platform
