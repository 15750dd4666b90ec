// How the committed art and sound come across, checked from the files: effects
// levelled by loudness and dying away inside their length, a countdown that rises,
// tunes in one key that loop on from a hook, painters told apart by shape, a
// countdown that leaves the painters visible, an item ring that shows on paper.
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
        for (size_t s = 0; s + block <= w.size(); s += hop) powers.push_back((sq[s + block] - sq[s]) / block);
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
    for (const Case& c : {Case{"tone", 10, 10, -20, -23.01}, Case{"tone then silence", 20, 10, -20, -23.05},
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
            if (b.first > first + 1 && shape(b.first) == shape(first) && shape(b.first + 1) == shape(first + 1))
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
                    EXPECT_GE(differ, 40) << s.what << ": painters " << a << " and " << b << " frame " << f;
                }
            }
    }
}

TEST(AssetBitmaps, CountdownLeavesThePaintersVisible) {
    // A battle round starts with the four bodies 40 pixels out from (320, 212) along
    // the diagonals, top-left corners as below; the countdown's 114 x 194 frame is
    // centred on (320, 224). No number may hide more than half of any painter.
    const int bodies[4] = {bitmaps::PinkBrush.id, bitmaps::BlueBrush.id, bitmaps::OrangeBrush.id,
                           bitmaps::GreenBrush.id};
    const int corner[4][2] = {{273, 164}, {329, 164}, {273, 220}, {329, 220}};
    const Bitmap& cd = bitmap(bitmaps::CountdownNumbers.id);
    ASSERT_TRUE(cd.ok);
    for (int f = 0; f < 3; ++f) {
        auto number = opaque(cd, 3, f);
        for (int p = 0; p < 4; ++p) {
            auto body = opaque(bitmap(bodies[p]), 4, 0);
            int shown = 0, hidden = 0;
            for (int y = 0; y < 40; ++y)
                for (int x = 0; x < 38; ++x) {
                    if (!body[size_t(y) * 38 + x]) continue;
                    int u = corner[p][0] + x - (320 - 57), v = corner[p][1] + y - (224 - 97);
                    bool covered = u >= 0 && u < 114 && v >= 0 && v < 194 && number[size_t(v) * 114 + u];
                    (covered ? hidden : shown) += 1;
                }
            EXPECT_LE(hidden, shown) << "number frame " << f << " hides painter " << p;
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
        for (int x = 8; x < canvas.width - 8; x += 4) paper += luminance(canvas.table[canvas.at(x, y)]), ++n;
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
                    EXPECT_FALSE(m[size_t(fh - 1) * b.width + x]) << id << " frame " << f << " bottom row at " << x;
                }
            }
        }
    }
}

}  // namespace
