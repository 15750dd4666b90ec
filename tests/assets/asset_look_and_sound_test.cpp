// How the committed art and sound come across, checked from the files: effects
// levelled by loudness and dying away inside their length, a countdown that rises,
// tunes in one key that loop on from a hook, painters told apart by shape, a
// countdown that leaves the painters visible, an item ring that shows on paper, results
// whose winners stand apart from the sunburst, a shoe that shows on blue paint.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <map>
#include <numeric>
#include <string>
#include <vector>

#include "asset_files.h"
#include "assets/resource_names.h"
#include "gfx/colour_blind_palette.h"

namespace {

using namespace assetfiles;

constexpr double kPi = 3.14159265358979323846;
constexpr double kRate = 22050;  // the game plays every effect at this rate

// ------------------------------------------------------------------ loudness

// The two K-weighting stages (a +4 dB shelf above 1.7 kHz, a high-pass at 38 Hz)
// derived for a sample rate from their analogue prototypes.
struct Biquad {
    double b0, b1, b2, a1, a2;
};

std::array<Biquad, 2> kWeighting(double rate) {
    const double shelfQ = 0.7071752369554196, shelfF = 1681.974450955533;
    const double vh = std::pow(10.0, 3.999843853973347 / 20), vb = std::pow(vh, 0.4996667741545416);
    double k = std::tan(kPi * shelfF / rate), a0 = 1 + k / shelfQ + k * k;
    Biquad shelf{(vh + vb * k / shelfQ + k * k) / a0, 2 * (k * k - vh) / a0,
                 (vh - vb * k / shelfQ + k * k) / a0, 2 * (k * k - 1) / a0,
                 (1 - k / shelfQ + k * k) / a0};
    const double hpQ = 0.5003270373238773, hpF = 38.13547087602444;
    k = std::tan(kPi * hpF / rate);
    a0 = 1 + k / hpQ + k * k;
    Biquad highPass{1, -2, 1, 2 * (k * k - 1) / a0, (1 - k / hpQ + k * k) / a0};
    return {shelf, highPass};
}

std::vector<double> filtered(const std::vector<double>& x, const Biquad& f) {
    std::vector<double> y(x.size());
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    for (size_t i = 0; i < x.size(); ++i) {
        double v = f.b0 * x[i] + f.b1 * x1 + f.b2 * x2 - f.a1 * y1 - f.a2 * y2;
        x2 = x1, x1 = x[i], y2 = y1, y1 = v, y[i] = v;
    }
    return y;
}

// Integrated loudness (LUFS) of one channel after ITU-R BS.1770: 400 ms blocks every
// 100 ms, gated at -70 LUFS and 10 LU under the gated mean. A signal shorter than a
// block is one block of its own length.
double integratedLoudness(const std::vector<double>& x, double rate) {
    auto stages = kWeighting(rate);
    std::vector<double> w = filtered(filtered(x, stages[0]), stages[1]);
    std::vector<double> sq(w.size() + 1, 0.0);
    for (size_t i = 0; i < w.size(); ++i) sq[i + 1] = sq[i] + w[i] * w[i];
    size_t block = size_t(std::lround(0.4 * rate)), hop = size_t(std::lround(0.1 * rate));
    std::vector<double> powers;
    if (w.size() < block) {
        if (!w.empty()) powers.push_back(sq.back() / w.size());
    } else {
        for (size_t s = 0; s + block <= w.size(); s += hop)
            powers.push_back((sq[s + block] - sq[s]) / block);
    }
    auto lufs = [](double p) { return -0.691 + 10 * std::log10(p); };
    auto meanAbove = [&](double gate) {
        double sum = 0;
        int n = 0;
        for (double p : powers)
            if (p > 0 && lufs(p) > gate) sum += p, ++n;
        return n ? sum / n : 0.0;
    };
    double absolute = meanAbove(-70);
    if (absolute <= 0) return -INFINITY;
    return lufs(meanAbove(lufs(absolute) - 10));
}

TEST(AssetLoudness, TheMeterReadsKnownSignals) {
    // At 48 kHz the derived filters are the ones BS.1770 tables.
    auto k = kWeighting(48000);
    EXPECT_NEAR(k[0].b0, 1.53512485958697, 1e-7);
    EXPECT_NEAR(k[0].b1, -2.69169618940638, 1e-7);
    EXPECT_NEAR(k[0].b2, 1.19839281085285, 1e-7);
    EXPECT_NEAR(k[0].a1, -1.69065929318241, 1e-7);
    EXPECT_NEAR(k[0].a2, 0.73248077421585, 1e-7);
    EXPECT_NEAR(k[1].a1, -1.99004745483398, 1e-7);
    EXPECT_NEAR(k[1].a2, 0.99007225036621, 1e-7);
    struct Case {
        const char* what;
        double seconds, toneSeconds, gainDb, want;
    };
    // A 997 Hz sine at -20 dBFS in one channel reads -23.0; silence after it and a
    // much quieter tail are gated away; a short tone is measured over its length.
    for (const Case& c :
         {Case{"tone", 10, 10, -20, -23.01}, Case{"tone then silence", 20, 10, -20, -23.05},
          Case{"quiet tone", 10, 10, -40, -43.01}, Case{"short tone", 0.2, 0.2, -20, -23.0}}) {
        SCOPED_TRACE(c.what);
        std::vector<double> x(size_t(c.seconds * kRate), 0.0);
        for (size_t i = 0; i < size_t(c.toneSeconds * kRate); ++i)
            x[i] = std::pow(10.0, c.gainDb / 20) * std::sin(2 * kPi * 997 * i / kRate);
        EXPECT_NEAR(integratedLoudness(x, kRate), c.want, 0.1);
    }
}

// ------------------------------------------------------------------ effects

const int kEffects[] = {
    sounds::ItemAppears,
    sounds::CountdownGo,
    sounds::Confirm,
    sounds::ResultsFanfare,
    sounds::Bump,
    sounds::PanelSlides,
    sounds::CursorTick,
    sounds::CountdownOne,
    sounds::CountdownThree,
    sounds::CountdownTwo,
    sounds::TrophyFanfare,
    sounds::Spray,
    sounds::VoiceGreenWins,
    sounds::VoiceBlueWins,
    sounds::VoiceOrangeWins,
    sounds::VoicePinkWins,
    sounds::ResultsHit,
    sounds::CoverageReveal,
    sounds::ItemPickedUp,
    sounds::VoicePinkBlueSideWins,
    sounds::VoiceOrangeGreenSideWins,
    sounds::LogoJingle,
};

// The samples of an effect, -1..1 (8-bit unsigned, silence at 128).
std::vector<double> effect(int id) {
    auto d = readFile(kAssets + "/sounds/" + std::to_string(id) + ".wav");
    std::vector<double> x;
    if (d.size() < 44) return x;
    uint32_t n = std::min<size_t>(le32(d, 40), d.size() - 44);
    for (uint32_t i = 0; i < n; ++i) x.push_back((d[44 + i] - 128) / 128.0);
    return x;
}

// RMS level of consecutive 10 ms windows, in dB under the loudest window.
std::vector<double> envelopeDb(const std::vector<double>& x) {
    size_t n = size_t(0.01 * kRate), k = x.size() / n;
    std::vector<double> rms(k);
    for (size_t w = 0; w < k; ++w) {
        double s = 0;
        for (size_t i = 0; i < n; ++i) s += x[w * n + i] * x[w * n + i];
        rms[w] = std::sqrt(s / n) + 1e-9;
    }
    double top = rms.empty() ? 1 : *std::max_element(rms.begin(), rms.end());
    for (double& r : rms) r = 20 * std::log10(r / top);
    return rms;
}

TEST(AssetLoudness, EffectsSitWithin4LuOfTheirMedian) {
    std::map<int, double> level;
    for (int id : kEffects) {
        auto x = effect(id);
        ASSERT_FALSE(x.empty()) << "sound " << id;
        level[id] = integratedLoudness(x, kRate);
    }
    std::vector<double> all;
    for (auto& e : level) all.push_back(e.second);
    std::sort(all.begin(), all.end());
    double median = (all[all.size() / 2 - 1] + all[all.size() / 2]) / 2;
    for (auto& e : level)
        EXPECT_LE(std::abs(e.second - median), 4.0)
            << "sound " << e.first << " at " << e.second << " LUFS, the median " << median;
}

TEST(AssetSounds, EveryEffectHasDiedAwayBeforeItsEnd) {
    // The last 20 ms are at least 24 dB under the loudest moment: nothing is cut off
    // while it still rings.
    for (int id : kEffects) {
        auto env = envelopeDb(effect(id));
        ASSERT_GE(env.size(), 3u) << "sound " << id;
        double end = std::max(env[env.size() - 1], env[env.size() - 2]);
        EXPECT_LE(end, -24.0) << "sound " << id << " still at " << end << " dB when it stops";
    }
}

TEST(AssetSounds, TailsFadeToSilenceInsteadOfCuttingOrGraining) {
    // In 8-bit steps from silence: a tail left to decay on its own spends its last few
    // hundred milliseconds toggling between one and two steps (grainy), and one stopped
    // by a short fade clicks. Each effect ends in silence, reached by a fade: at most
    // 20 ms at one or two steps, and the last 5 ms before silence at most half of what
    // the sound was 20 to 25 ms before it.
    const size_t ms = size_t(kRate / 1000);
    for (int id : kEffects) {
        auto x = effect(id);
        ASSERT_GT(x.size(), 30 * ms) << "sound " << id;
        std::vector<int> steps(x.size());
        for (size_t i = 0; i < x.size(); ++i) steps[i] = int(std::lround(std::abs(x[i]) * 128));
        size_t last = 0, lastLoud = 0;
        for (size_t i = 0; i < steps.size(); ++i) {
            if (steps[i] > 0) last = i;
            if (steps[i] >= 3) lastLoud = i;
        }
        EXPECT_LT(last + 1, x.size()) << "sound " << id << " sounds until its very end";
        EXPECT_LE(last - lastLoud, 20 * ms)
            << "sound " << id << " toggles in its last two steps for " << (last - lastLoud) / ms
            << " ms";
        ASSERT_GE(last, 25 * ms) << "sound " << id;
        int before = *std::max_element(steps.begin() + long(last - 25 * ms),
                                       steps.begin() + long(last - 20 * ms));
        int end =
            *std::max_element(steps.begin() + long(last - 5 * ms), steps.begin() + long(last + 1));
        EXPECT_GE(before, 2 * end)
            << "sound " << id << " stops at " << end << " steps, 20 ms after " << before;
    }
}

TEST(AssetSounds, PuffFadesBeforeABlastRestartsIt) {
    // A blast restarts the puff every 160 ms: 150 ms after its loudest moment it must
    // be 20 dB down, or the restarts run together into one wall of noise.
    auto env = envelopeDb(effect(sounds::Spray));
    size_t peak = size_t(std::max_element(env.begin(), env.end()) - env.begin());
    ASSERT_LT(peak + 15, env.size());
    EXPECT_LE(env[peak + 15], -20.0);
}

// The strongest frequency between 150 Hz and 3 kHz in the first 130 ms.
double pitchOf(const std::vector<double>& x) {
    size_t a = size_t(0.01 * kRate), n = size_t(0.12 * kRate);
    double best = 0, bestF = 0;
    for (double f = 150; f <= 3000; f += 4) {
        double re = 0, im = 0;
        for (size_t i = 0; i < n && a + i < x.size(); ++i) {
            double w = 0.5 - 0.5 * std::cos(2 * kPi * i / (n - 1));
            re += w * x[a + i] * std::cos(2 * kPi * f * i / kRate);
            im += w * x[a + i] * std::sin(2 * kPi * f * i / kRate);
        }
        if (re * re + im * im > best) best = re * re + im * im, bestF = f;
    }
    return bestF;
}

TEST(AssetSounds, CountdownRisesToGo) {
    // 3, 2, 1 and Go!: each a step higher than the one before.
    const int order[] = {sounds::CountdownThree, sounds::CountdownTwo, sounds::CountdownOne,
                         sounds::CountdownGo};
    double previous = 0;
    for (int id : order) {
        double f = pitchOf(effect(id));
        EXPECT_GT(f, previous * 1.04) << "sound " << id << " at " << f << " Hz";
        previous = f;
    }
}

// ------------------------------------------------------------------ music

struct Note {
    uint32_t start, length;
    int channel, pitch;
};

struct Tune {
    int ppq = 0;
    std::vector<Note> notes;
};

// Every note of a standard MIDI file, all tracks together.
Tune readTune(const std::string& name) {
    Tune t;
    auto d = readFile(kAssets + "/music/" + name);
    if (d.size() < 14) return t;
    t.ppq = be16(d, 12);
    size_t at = 14;
    while (at + 8 <= d.size()) {
        size_t end = at + 8 + be32(d, at + 4), p = at + 8;
        uint32_t tick = 0;
        uint8_t status = 0;
        std::map<std::pair<int, int>, uint32_t> held;
        auto vlq = [&]() {
            uint32_t v = 0;
            for (int i = 0; i < 4 && p < end; ++i) {
                uint8_t b = d[p++];
                v = v << 7 | (b & 0x7F);
                if (!(b & 0x80)) break;
            }
            return v;
        };
        while (p < end) {
            tick += vlq();
            uint8_t b = d[p];
            if (b == 0xFF) {
                p += 2;
                p += vlq();
                continue;
            }
            if (b == 0xF0 || b == 0xF7) {
                ++p;
                p += vlq();
                continue;
            }
            if (b & 0x80) status = b, ++p;
            int kind = status & 0xF0, ch = status & 0x0F;
            int len = (kind == 0xC0 || kind == 0xD0) ? 1 : 2;
            if (p + len > end) break;
            if (kind == 0x90 && d[p + 1] > 0) {
                held[{ch, d[p]}] = tick;
            } else if (kind == 0x80 || kind == 0x90) {
                auto it = held.find({ch, d[p]});
                if (it != held.end()) {
                    t.notes.push_back({it->second, tick - it->second, ch, d[p]});
                    held.erase(it);
                }
            }
            p += len;
        }
        at = end;
    }
    return t;
}

const char* const kTunes[] = {"Music01.mid", "Music02.mid", "Music03.mid"};
const int kMajor[] = {0, 2, 4, 5, 7, 9, 11};

// The major key (0 = C) whose scale holds most of the tune's sounding time.
int keyOf(const Tune& t) {
    double weight[12] = {};
    for (const Note& n : t.notes)
        if (n.channel != 9) weight[n.pitch % 12] += n.length;
    int best = 0;
    double bestSum = -1;
    for (int k = 0; k < 12; ++k) {
        double s = 0;
        for (int d : kMajor) s += weight[(k + d) % 12];
        if (s > bestSum) bestSum = s, best = k;
    }
    return best;
}

TEST(AssetMusic, EveryPartOfATuneStaysInItsKey) {
    for (const char* name : kTunes) {
        Tune t = readTune(name);
        ASSERT_FALSE(t.notes.empty()) << name;
        int key = keyOf(t);
        for (const Note& n : t.notes) {
            if (n.channel == 9) continue;
            int degree = (n.pitch - key + 120) % 12;
            EXPECT_TRUE(std::find(std::begin(kMajor), std::end(kMajor), degree) != std::end(kMajor))
                << name << ": channel " << n.channel << " plays pitch " << n.pitch << " at tick "
                << n.start << ", outside the key on " << key;
        }
    }
}

TEST(AssetMusic, TunesComeBackToTheirHookAndLoopOnFromTheirEnd) {
    for (const char* name : kTunes) {
        SCOPED_TRACE(name);
        Tune t = readTune(name);
        const uint32_t bar = 4 * uint32_t(t.ppq);
        // the lead (channel 0), bar by bar: the notes' places in the bar and their
        // steps from the bar's first note
        std::map<uint32_t, std::vector<std::array<int, 3>>> bars;
        const Note* last = nullptr;
        for (const Note& n : t.notes) {
            if (n.channel != 0) continue;
            bars[n.start / bar].push_back({int(n.start % bar), int(n.length), n.pitch});
            if (!last || n.start > last->start) last = &n;
        }
        ASSERT_GE(bars.size(), 4u);
        auto shape = [&](uint32_t b) {
            auto notes = bars.count(b) ? bars[b] : std::vector<std::array<int, 3>>{};
            std::sort(notes.begin(), notes.end());
            for (auto& n : notes) n[2] -= notes.front()[2];
            return notes;
        };
        // the lead's first two bars come back later in the tune
        uint32_t first = bars.begin()->first;
        bool returns = false;
        for (auto& b : bars)
            if (b.first > first + 1 && shape(b.first) == shape(first) &&
                shape(b.first + 1) == shape(first + 1))
                returns = true;
        EXPECT_TRUE(returns) << "the opening two bars never come back";
        // a pass does not come home at its end: the lead's last note is off the tonic
        ASSERT_NE(last, nullptr);
        EXPECT_NE(last->pitch % 12, keyOf(t)) << "the last note is the tonic, so each pass ends";
    }
}

// ------------------------------------------------------------------ pictures

// Opaque pixels of frame f of a strip.
std::vector<bool> opaque(const Bitmap& b, int frames, int f) {
    int fh = b.height / frames, key = b.at(0, 0);
    std::vector<bool> m(size_t(b.width) * fh);
    for (int y = 0; y < fh; ++y)
        for (int x = 0; x < b.width; ++x) m[size_t(y) * b.width + x] = b.at(x, f * fh + y) != key;
    return m;
}

TEST(AssetBitmaps, PaintersDifferInShapeNotOnlyInColour) {
    // Pink, blue, orange and green wear different marks, so any two of them differ in
    // outline by at least 40 pixels in every body, tumble and icon frame.
    struct Strip {
        const char* what;
        BitmapResource pictures[4];
        int frameOf[4];  // for the icon strip: the frame of each painter
    };
    const Strip strips[] = {
        {"bodies",
         {bitmaps::PinkBrush, bitmaps::BlueBrush, bitmaps::OrangeBrush, bitmaps::GreenBrush},
         {-1, -1, -1, -1}},
        {"tumbles",
         {bitmaps::PinkTumble, bitmaps::BlueTumble, bitmaps::OrangeTumble, bitmaps::GreenTumble},
         {-1, -1, -1, -1}},
        {"icons",
         {bitmaps::BrushIcons, bitmaps::BrushIcons, bitmaps::BrushIcons, bitmaps::BrushIcons},
         {0, 1, 2, 3}}};
    for (const Strip& s : strips) {
        for (int a = 0; a < 4; ++a)
            for (int b = a + 1; b < 4; ++b) {
                const Bitmap &pa = bitmap(s.pictures[a].id), &pb = bitmap(s.pictures[b].id);
                ASSERT_TRUE(pa.ok && pb.ok);
                const int frames = s.pictures[a].frames;
                bool oneFrame = s.frameOf[0] >= 0;
                for (int f = 0; f < (oneFrame ? 1 : frames); ++f) {
                    auto ma = opaque(pa, frames, oneFrame ? s.frameOf[a] : f);
                    auto mb = opaque(pb, frames, oneFrame ? s.frameOf[b] : f);
                    int differ = 0;
                    for (size_t i = 0; i < ma.size(); ++i) differ += ma[i] != mb[i];
                    EXPECT_GE(differ, 40)
                        << s.what << ": painters " << a << " and " << b << " frame " << f;
                }
            }
    }
}

TEST(AssetBitmaps, CountdownLeavesThePaintersVisible) {
    // A battle round starts with the four bodies 40 pixels out from (320, 212) along
    // the diagonals, top-left corners as below; the countdown's numbers and its Go! are
    // centred on (320, 224). Drawn hollow, none hides more than 35 % of any painter.
    const int bodies[4] = {bitmaps::PinkBrush.id, bitmaps::BlueBrush.id, bitmaps::OrangeBrush.id,
                           bitmaps::GreenBrush.id};
    const int corner[4][2] = {{273, 164}, {329, 164}, {273, 220}, {329, 220}};
    const BitmapResource pictures[] = {bitmaps::CountdownNumbers, bitmaps::WordGo};
    for (const auto& pic : pictures) {
        const Bitmap& cd = bitmap(pic.id);
        ASSERT_TRUE(cd.ok);
        const int w = cd.width, h = cd.height / pic.frames;
        for (int f = 0; f < pic.frames; ++f) {
            auto number = opaque(cd, pic.frames, f);
            for (int p = 0; p < 4; ++p) {
                auto body = opaque(bitmap(bodies[p]), 4, 0);
                int total = 0, hidden = 0;
                for (int y = 0; y < 40; ++y)
                    for (int x = 0; x < 38; ++x) {
                        if (!body[size_t(y) * 38 + x]) continue;
                        int u = corner[p][0] + x - (320 - w / 2),
                            v = corner[p][1] + y - (224 - h / 2);
                        hidden += u >= 0 && u < w && v >= 0 && v < h && number[size_t(v) * w + u];
                        ++total;
                    }
                EXPECT_LE(hidden * 100, total * 35)
                    << pic.id << " frame " << f << " hides painter " << p;
            }
        }
    }
}

double luminance(const std::array<uint8_t, 3>& c) {
    auto lin = [](double v) {
        v /= 255;
        return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * lin(c[0]) + 0.7152 * lin(c[1]) + 0.0722 * lin(c[2]);
}

TEST(AssetBitmaps, ItemRingStandsOutOnThePaper) {
    // Most of the ring's pixels, in every frame, contrast with the canvas at 3:1 or more.
    const Bitmap& canvas = bitmap(bitmaps::BlankCanvas.id);
    const Bitmap& ring = bitmap(bitmaps::RingAnimation.id);
    ASSERT_TRUE(canvas.ok && ring.ok);
    double paper = 0;
    int n = 0;
    for (int y = 8; y < canvas.height - 8; y += 4)
        for (int x = 8; x < canvas.width - 8; x += 4)
            paper += luminance(canvas.table[canvas.at(x, y)]), ++n;
    paper /= n;
    int key = ring.at(0, 0);
    for (int f = 0; f < 13; ++f) {
        std::vector<double> ratios;
        for (int y = 0; y < 60; ++y)
            for (int x = 0; x < 60; ++x) {
                int px = ring.at(x, f * 60 + y);
                if (px == key) continue;
                double l = luminance(ring.table[px]);
                ratios.push_back((std::max(l, paper) + 0.05) / (std::min(l, paper) + 0.05));
            }
        ASSERT_FALSE(ratios.empty()) << "frame " << f;
        std::nth_element(ratios.begin(), ratios.begin() + ratios.size() / 2, ratios.end());
        EXPECT_GE(ratios[ratios.size() / 2], 3.0) << "frame " << f;
    }
}

// ------------------------------------------------------------------ colour

using Rgb = std::array<double, 3>;  // 0..255
using Lab = std::array<double, 3>;

double toLinear(double v) {
    v /= 255;
    return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
}

// Colour vision as Machado, Oliveira and Fernandes (2009) simulate it at full severity,
// on linear RGB.
enum Vision { Normal, Deutan, Protan, Tritan };
const double kVisions[4][3][3] = {
    {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
    {{0.367322, 0.860646, -0.227968},
     {0.280085, 0.672501, 0.047413},
     {-0.011820, 0.042940, 0.968881}},
    {{0.152286, 1.052583, -0.204868},
     {0.114503, 0.786281, 0.099216},
     {-0.003882, -0.048116, 1.051998}},
    {{1.255528, -0.076749, -0.178779},
     {-0.078411, 0.930809, 0.147602},
     {0.004733, 0.691367, 0.303900}},
};

Lab linearToLab(const std::array<double, 3>& lin) {
    const double m[3][3] = {{0.4124564, 0.3575761, 0.1804375},
                            {0.2126729, 0.7151522, 0.0721750},
                            {0.0193339, 0.1191920, 0.9503041}};
    const double white[3] = {0.95047, 1.0, 1.08883};
    double f[3];
    for (int i = 0; i < 3; ++i) {
        double t = (m[i][0] * lin[0] + m[i][1] * lin[1] + m[i][2] * lin[2]) / white[i];
        f[i] =
            t > std::pow(6.0 / 29, 3) ? std::cbrt(t) : t / (3 * std::pow(6.0 / 29, 2)) + 4.0 / 29;
    }
    return {116 * f[1] - 16, 500 * (f[0] - f[1]), 200 * (f[1] - f[2])};
}

std::array<double, 3> linearSeen(const Rgb& c, Vision v) {
    std::array<double, 3> lin{toLinear(c[0]), toLinear(c[1]), toLinear(c[2])}, out{};
    for (int i = 0; i < 3; ++i)
        out[i] = std::clamp(
            kVisions[v][i][0] * lin[0] + kVisions[v][i][1] * lin[1] + kVisions[v][i][2] * lin[2],
            0.0, 1.0);
    return out;
}

Lab labSeen(const Rgb& c, Vision v = Normal) { return linearToLab(linearSeen(c, v)); }

// CIEDE2000 (kL = kC = kH = 1).
double deltaE2000(const Lab& p, const Lab& q) {
    auto deg = [](double r) { return r * 180 / kPi; };
    auto rad = [](double d) { return d * kPi / 180; };
    const double c1 = std::hypot(p[1], p[2]), c2 = std::hypot(q[1], q[2]);
    const double cm = (c1 + c2) / 2,
                 g = 0.5 * (1 - std::sqrt(std::pow(cm, 7) / (std::pow(cm, 7) + std::pow(25.0, 7))));
    const double a1 = (1 + g) * p[1], a2 = (1 + g) * q[1];
    const double c1p = std::hypot(a1, p[2]), c2p = std::hypot(a2, q[2]);
    auto hue = [&](double b, double a) {
        double h = deg(std::atan2(b, a));
        return h < 0 ? h + 360 : h;
    };
    const double h1 = hue(p[2], a1), h2 = hue(q[2], a2);
    double dh = h2 - h1;
    if (c1p * c2p == 0)
        dh = 0;
    else if (dh > 180)
        dh -= 360;
    else if (dh < -180)
        dh += 360;
    const double dL = q[0] - p[0], dC = c2p - c1p,
                 dH = 2 * std::sqrt(c1p * c2p) * std::sin(rad(dh / 2));
    const double lm = (p[0] + q[0]) / 2, cpm = (c1p + c2p) / 2;
    double hm = h1 + h2;
    if (c1p * c2p != 0)
        hm = std::fabs(h1 - h2) > 180 ? (hm < 360 ? hm + 360 : hm - 360) / 2 : hm / 2;
    const double t = 1 - 0.17 * std::cos(rad(hm - 30)) + 0.24 * std::cos(rad(2 * hm)) +
                     0.32 * std::cos(rad(3 * hm + 6)) - 0.20 * std::cos(rad(4 * hm - 63));
    const double theta = 30 * std::exp(-std::pow((hm - 275) / 25, 2));
    const double rc = 2 * std::sqrt(std::pow(cpm, 7) / (std::pow(cpm, 7) + std::pow(25.0, 7)));
    const double sl = 1 + 0.015 * std::pow(lm - 50, 2) / std::sqrt(20 + std::pow(lm - 50, 2));
    const double sc = 1 + 0.045 * cpm, sh = 1 + 0.015 * cpm * t,
                 rt = -std::sin(rad(2 * theta)) * rc;
    return std::sqrt(std::pow(dL / sl, 2) + std::pow(dC / sc, 2) + std::pow(dH / sh, 2) +
                     rt * (dC / sc) * (dH / sh));
}

TEST(AssetColour, TheColourDifferenceReadsKnownPairs) {
    // Pairs from Sharma, Wu and Dalal's CIEDE2000 test data.
    const struct {
        Lab p, q;
        double want;
    } pairs[] = {{{50, 2.6772, -79.7751}, {50, 0, -82.7485}, 2.0425},
                 {{50, 2.5, 0}, {73, 25, -18}, 27.1492},
                 {{50, 2.5, 0}, {50, 0, -2.5}, 4.3065},
                 {{50, 2.49, -0.001}, {50, -2.49, 0.0009}, 7.1792},
                 {{2.0776, 0.0795, -1.135}, {0.9033, -0.0636, -0.5514}, 0.9082}};
    for (const auto& c : pairs) EXPECT_NEAR(deltaE2000(c.p, c.q), c.want, 1e-3);
    // Under full deuteranopia the game palette's orange and green all but merge.
    EXPECT_LT(deltaE2000(labSeen({255, 191, 85}, Deutan), labSeen({85, 223, 85}, Deutan)), 6);
}

TEST(AssetColour, ColourBlindPaintsStayApartInEveryVision) {
    // The four paints of the colour-blind palette, any two at least 20 apart with
    // normal vision and under deuteranopia, protanopia and tritanopia.
    const int paints[4] = {192, 23, 203, 65};
    Rgb colour[4];
    int found = 0;
    for (int p = 0; p < 4; ++p)
        for (const ColourBlindEntry& e : ColourBlindEntries)
            if (e.index == paints[p])
                colour[p] = {double(e.red), double(e.green), double(e.blue)}, ++found;
    ASSERT_EQ(found, 4);
    for (int v = Normal; v <= Tritan; ++v)
        for (int a = 0; a < 4; ++a)
            for (int b = a + 1; b < 4; ++b)
                EXPECT_GE(deltaE2000(labSeen(colour[a], Vision(v)), labSeen(colour[b], Vision(v))),
                          20)
                    << "vision " << v << ": paints " << paints[a] << " and " << paints[b];
}

Lab meanLab(const Bitmap& b, const std::vector<int>& indices) {
    std::array<double, 3> sum{};
    for (int i : indices) {
        Rgb c{double(b.table[i][0]), double(b.table[i][1]), double(b.table[i][2])};
        auto lin = linearSeen(c, Normal);
        for (int k = 0; k < 3; ++k) sum[k] += lin[k];
    }
    for (double& v : sum) v /= std::max<size_t>(1, indices.size());
    return linearToLab(sum);
}

TEST(AssetColour, WinnersStandApartFromTheirSunburst) {
    // Each winner picture where the results scene centres it, against the sunburst of
    // its side (centred on (320, 240)) under it: the mean colours at least 15 apart in
    // every frame of the sunburst.
    using namespace bitmaps;
    const struct {
        int pose, cx, cy, sunburst;
    } shown[] = {{PinkWinnerPose.id, 280, 241, PinkSunburst.id},
                 {BlueWinnerPose.id, 360, 241, BlueSunburst.id},
                 {OrangeWinnerPose.id, 340, 240, OrangeSunburst.id},
                 {GreenWinnerPose.id, 340, 240, GreenSunburst.id},
                 {BlueWinnerPose.id, 210, 241, PinkSunburst.id},
                 {PinkWinnerPose.id, 420, 241, PinkSunburst.id},
                 {OrangeWinnerPose.id, 420, 240, OrangeSunburst.id},
                 {GreenWinnerPose.id, 230, 240, OrangeSunburst.id}};
    for (const auto& s : shown) {
        const Bitmap &pose = bitmap(s.pose), &sun = bitmap(s.sunburst);
        ASSERT_TRUE(pose.ok && sun.ok);
        const int key = pose.at(0, 0), x0 = s.cx - pose.width / 2, y0 = s.cy - pose.height / 2;
        const int top = 240 - 304 / 2;
        for (int f = 0; f < 4; ++f) {
            std::vector<int> figure, behind;
            for (int y = 0; y < pose.height; ++y)
                for (int x = 0; x < pose.width; ++x) {
                    const int sx = x0 + x, sy = y0 + y - top;
                    if (pose.at(x, y) == key || sx < 0 || sx >= 640 || sy < 0 || sy >= 304)
                        continue;
                    figure.push_back(pose.at(x, y));
                    behind.push_back(sun.at(sx, f * 304 + sy));
                }
            ASSERT_FALSE(figure.empty());
            EXPECT_GE(deltaE2000(meanLab(pose, figure), meanLab(sun, behind)), 15)
                << "winner " << s.pose << " on " << s.sunburst << " frame " << f;
        }
    }
}

TEST(AssetColour, SunburstShadesRunWithoutBands) {
    // Seen as the eye averages it (5 x 5 pixels), the colour down the middle of a ray
    // and of a gap changes by less than 5.5 between points 4 pixels apart: no flat rings
    // with steps between them.
    for (int id : {bitmaps::PinkSunburst.id, bitmaps::BlueSunburst.id, bitmaps::OrangeSunburst.id,
                   bitmaps::GreenSunburst.id}) {
        const Bitmap& sun = bitmap(id);
        ASSERT_TRUE(sun.ok);
        for (double a : {kPi / 28, 3 * kPi / 28}) {
            Lab last{};
            for (int r = 0; r < 300; r += 4) {
                const int cx = std::clamp(int(320 + r * std::cos(a)), 2, 637);
                const int cy = std::clamp(int(152 + r * std::sin(a)), 2, 301);
                std::array<double, 3> sum{};
                for (int dy = -2; dy <= 2; ++dy)
                    for (int dx = -2; dx <= 2; ++dx) {
                        const auto& t = sun.table[sun.at(cx + dx, cy + dy)];
                        auto lin = linearSeen({double(t[0]), double(t[1]), double(t[2])}, Normal);
                        for (int k = 0; k < 3; ++k) sum[k] += lin[k] / 25;
                    }
                const Lab here = linearToLab(sum);
                if (r > 0) {
                    EXPECT_LT(deltaE2000(last, here), 5.5) << id << " at radius " << r;
                }
                last = here;
            }
        }
    }
}

TEST(AssetColour, ShoeShowsOnBluePaint) {
    // The shoe item's body (its opaque pixels but the dark outline and the white and
    // near-white parts): under a tenth of it within 15 of the blue paint it lies on.
    const Bitmap& items = bitmap(bitmaps::MagicItems.id);
    ASSERT_TRUE(items.ok);
    const auto& p = items.table[23];
    const Lab paint = labSeen({double(p[0]), double(p[1]), double(p[2])});
    const int key = items.at(0, 0);
    int body = 0, close = 0;
    for (int y = 44; y < 88; ++y)
        for (int x = 0; x < 44; ++x) {
            const int i = items.at(x, y);
            if (i == key) continue;
            const Lab c = labSeen(
                {double(items.table[i][0]), double(items.table[i][1]), double(items.table[i][2])});
            if (c[0] <= 25 || c[0] >= 92) continue;
            ++body;
            close += deltaE2000(c, paint) < 15;
        }
    ASSERT_GT(body, 200);
    EXPECT_LT(close * 10, body);
}

TEST(AssetBitmaps, FramesKeepClearOfTheirNeighbours) {
    // Strips whose pictures must not reach the edge they share with the next frame.
    struct Strip {
        BitmapResource picture;
        bool top, bottom;
    };
    for (const Strip& s :
         {Strip{bitmaps::ResultTitles, true, true}, Strip{bitmaps::MagicItems, true, false}}) {
        const int id = s.picture.id, frames = s.picture.frames;
        const Bitmap& b = bitmap(id);
        ASSERT_TRUE(b.ok);
        int fh = b.height / frames;
        for (int f = 0; f < frames; ++f) {
            auto m = opaque(b, frames, f);
            for (int x = 0; x < b.width; ++x) {
                if (s.top) {
                    EXPECT_FALSE(m[size_t(x)]) << id << " frame " << f << " top row at " << x;
                }
                if (s.bottom) {
                    EXPECT_FALSE(m[size_t(fh - 1) * b.width + x])
                        << id << " frame " << f << " bottom row at " << x;
                }
            }
        }
    }
}

}  // namespace
