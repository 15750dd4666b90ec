// The last stage of the SDL backend's mix: sounds summed at half level come back up, and
// what would pass the ceiling is turned down smoothly instead of clipped.
#include "platform/sdl/mix_limiter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr int kRate = 44100;
constexpr float kCeiling = 0.794f;
constexpr double kPi = 3.14159265358979323846;

// Stereo, both channels alike: a sine of `amplitude` (of full scale, before the makeup).
std::vector<int16_t> sine(double amplitude, double hz, int frames) {
    std::vector<int16_t> s(static_cast<size_t>(frames) * 2);
    for (int i = 0; i < frames; ++i) {
        auto v = static_cast<int16_t>(
            std::lround(amplitude * 32767 * std::sin(2 * kPi * hz * i / kRate)));
        s[2 * i] = s[2 * i + 1] = v;
    }
    return s;
}

// Runs the limiter over the samples in buffers of 512 frames, as the mixer hands them.
std::vector<int16_t> limited(std::vector<int16_t> s) {
    platform::MixLimiter limiter(2, kRate, 2.0f, kCeiling);
    for (size_t at = 0; at < s.size(); at += 1024)
        limiter.process(s.data() + at, std::min<size_t>(512, (s.size() - at) / 2));
    return s;
}

int peakOf(const std::vector<int16_t>& s, size_t from = 0) {
    int peak = 0;
    for (size_t i = from; i < s.size(); ++i) peak = std::max(peak, std::abs(int(s[i])));
    return peak;
}

TEST(MixLimiter, QuietMixComesBackUpUnchangedButForTheDelay) {
    auto in = sine(0.3, 440, kRate / 4);
    auto out = limited(in);
    platform::MixLimiter probe(2, kRate, 2.0f, kCeiling);
    const size_t delay = static_cast<size_t>(probe.lookahead()) * 2;
    for (size_t i = delay; i < out.size(); i += 97)
        ASSERT_NEAR(out[i], 2 * in[i - delay], 2) << "sample " << i;
}

TEST(MixLimiter, NeverPassesTheCeiling) {
    // A tone that would be 1.5 and 4 times the ceiling, a click of one sample at full
    // scale, and full-scale noise: turned down, never clipped.
    const int ceiling = int(kCeiling * 32767) + 1;
    struct Case {
        std::string name;
        std::vector<int16_t> samples;
    };
    std::vector<Case> cases = {{"tone 1.5x", sine(0.6, 440, kRate / 2)},
                               {"tone 4x", sine(1.0, 3000, kRate / 2)}};
    std::vector<int16_t> click(2000, 0);
    click[1000] = click[1001] = 32767;
    cases.push_back({"click", click});
    std::vector<int16_t> noise(kRate);
    srand(7);
    for (auto& v : noise) v = static_cast<int16_t>(rand() % 65535 - 32767);
    cases.push_back({"noise", noise});
    for (const auto& c : cases) {
        auto out = limited(c.samples);
        EXPECT_LE(peakOf(out), ceiling) << c.name;
        EXPECT_GT(peakOf(out), ceiling * 9 / 10) << c.name << ": turned down more than it needed";
    }
}

TEST(MixLimiter, ComesBackUpAfterALoudMoment) {
    // Loud for 100 ms, then quiet: 300 ms later the quiet part is back at its own level.
    auto loud = sine(1.0, 440, kRate / 10);
    auto quiet = sine(0.2, 440, kRate / 2);
    loud.insert(loud.end(), quiet.begin(), quiet.end());
    auto out = limited(loud);
    EXPECT_NEAR(peakOf(out, out.size() - kRate / 10 * 2), 2 * 0.2 * 32767, 300);
}

TEST(MixLimiter, SilenceStaysSilent) {
    std::vector<int16_t> zero(4096, 0);
    EXPECT_EQ(peakOf(limited(zero)), 0);
}

}  // namespace
