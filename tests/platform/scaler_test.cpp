// Where the picture goes in a larger or smaller screen, and what the scaler draws there:
// against plain per-pixel references, and the properties the modes promise (never cut off,
// bars untouched, even pixel widths in Crisp).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "platform/scaler.h"

using platform::FrameScaler;
using platform::Rect;
using platform::ScaleLayout;
using platform::ScaleMode;
using platform::Surface;

namespace {

const ScaleMode AllModes[] = {ScaleMode::Crisp, ScaleMode::Integer, ScaleMode::Nearest};

struct LayoutCase {
    ScaleMode mode;
    int outWidth, outHeight;
    Rect picture;
    int factor;
    bool smooth;
};

TEST(ScaleLayout, PlacesTheFrameByMode) {
    const LayoutCase cases[] = {
        // The frame's own size: every mode copies it.
        {ScaleMode::Crisp, 640, 480, {0, 0, 640, 480}, 1, false},
        {ScaleMode::Integer, 640, 480, {0, 0, 640, 480}, 1, false},
        {ScaleMode::Nearest, 640, 480, {0, 0, 640, 480}, 1, false},
        // A 1080p screen: twice, then smoothly to the full height; or twice with bars.
        {ScaleMode::Crisp, 1920, 1080, {240, 0, 1680, 1080}, 2, true},
        {ScaleMode::Integer, 1920, 1080, {320, 60, 1600, 1020}, 2, false},
        {ScaleMode::Nearest, 1920, 1080, {240, 0, 1680, 1080}, 2, false},
        // 5:4, a whole factor fits exactly: nothing to smooth.
        {ScaleMode::Crisp, 1280, 1024, {0, 32, 1280, 992}, 2, false},
        {ScaleMode::Integer, 1280, 1024, {0, 32, 1280, 992}, 2, false},
        // Between one and two: Crisp smooths from the frame itself.
        {ScaleMode::Crisp, 800, 600, {0, 0, 800, 600}, 1, true},
        {ScaleMode::Integer, 800, 600, {80, 60, 720, 540}, 1, false},
        {ScaleMode::Crisp, 1366, 768, {171, 0, 1195, 768}, 1, true},
        // Tall and narrow: bars above and below.
        {ScaleMode::Nearest, 600, 1000, {0, 275, 600, 725}, 1, false},
        // Smaller than the frame: Integer cannot be whole and scales down smoothly too.
        {ScaleMode::Integer, 320, 240, {0, 0, 320, 240}, 1, true},
        {ScaleMode::Crisp, 320, 240, {0, 0, 320, 240}, 1, true},
        {ScaleMode::Nearest, 320, 240, {0, 0, 320, 240}, 1, false},
        // Degenerate outputs.
        {ScaleMode::Crisp, 1, 1, {0, 0, 1, 1}, 1, true},
        {ScaleMode::Crisp, 0, 480, {0, 0, 0, 0}, 1, false},
    };
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << static_cast<int>(c.mode) << ", " << c.outWidth
                                        << "x" << c.outHeight);
        const ScaleLayout layout = platform::scaleLayout(c.mode, 640, 480, c.outWidth, c.outHeight);
        EXPECT_EQ(layout.picture.left, c.picture.left);
        EXPECT_EQ(layout.picture.top, c.picture.top);
        EXPECT_EQ(layout.picture.right, c.picture.right);
        EXPECT_EQ(layout.picture.bottom, c.picture.bottom);
        EXPECT_EQ(layout.factor, c.factor);
        EXPECT_EQ(layout.smooth, c.smooth);
    }
}

// Whatever size the window gets, the whole picture is inside it, centred, with its aspect.
TEST(ScaleLayout, NeverCutOffAtAnyWindowSize) {
    for (ScaleMode mode : AllModes)
        for (int w = 1; w <= 2600; w += 37)
            for (int h = 1; h <= 1700; h += 29) {
                const ScaleLayout l = platform::scaleLayout(mode, 640, 480, w, h);
                const Rect& p = l.picture;
                ASSERT_FALSE(p.empty()) << w << "x" << h;
                ASSERT_TRUE(p.left >= 0 && p.top >= 0 && p.right <= w && p.bottom <= h)
                    << w << "x" << h;
                ASSERT_LE(std::abs((p.left) - (w - p.right)), 1) << w << "x" << h;
                ASSERT_LE(std::abs((p.top) - (h - p.bottom)), 1) << w << "x" << h;
                // Aspect kept to the rounding of one side (a 1x1 output cannot keep it).
                if (w >= 4 && h >= 3) {
                    ASSERT_LE(std::abs(p.width() * 480 - p.height() * 640), 320) << w << "x" << h;
                }
                if (mode == ScaleMode::Integer && w >= 640 && h >= 480) {
                    ASSERT_EQ(p.width(), l.factor * 640);
                    ASSERT_TRUE((l.factor + 1) * 640 > w || (l.factor + 1) * 480 > h)
                        << "a larger factor fits";
                } else {
                    ASSERT_TRUE(p.width() == w || p.height() == h)
                        << "not as large as fits: " << w << "x" << h;
                }
            }
}

// A small frame keeps the reference loops quick; the scaler has no size of its own.
const int FrameW = 16, FrameH = 12;

void fillRandom(Surface& s, std::mt19937& rng) {
    for (int y = 0; y < s.height(); ++y)
        for (int x = 0; x < s.width(); ++x)
            s.pixels()[static_cast<size_t>(y) * s.pitch() + x] = static_cast<uint8_t>(rng());
}

void randomPalette(uint32_t (&palette)[256], std::mt19937& rng) {
    for (uint32_t& p : palette) p = 0xFF000000u | (rng() & 0xFFFFFFu);
}

struct Output {
    int width, height;
    std::vector<uint32_t> pixels;
    static const int Pad = 3;  // the pitch is wider than a row, as a window's can be
    Output(int w, int h, uint32_t fill)
        : width(w), height(h), pixels(static_cast<size_t>(w + Pad) * h, fill) {}
    int pitch() const { return width + Pad; }
    uint32_t at(int x, int y) const { return pixels[static_cast<size_t>(y) * pitch() + x]; }
};

const int Sizes[][2] = {{16, 12}, {32, 24}, {48, 36}, {40, 30}, {50, 31},
                        {17, 40}, {70, 40}, {8, 6},   {11, 9},  {1, 1}};

// The sharp modes, and Crisp where a whole factor fits exactly: each pixel is the frame
// pixel under its centre, and nothing outside the picture is written.
TEST(FrameScaler, SharpScalingPicksThePixelUnderEachCentre) {
    std::mt19937 rng(5);
    Surface frame(FrameW, FrameH);
    uint32_t palette[256];
    for (ScaleMode mode : AllModes)
        for (const auto& size : Sizes) {
            const ScaleLayout l = platform::scaleLayout(mode, FrameW, FrameH, size[0], size[1]);
            if (l.smooth) continue;
            SCOPED_TRACE(testing::Message()
                         << "mode " << static_cast<int>(mode) << ", " << size[0] << "x" << size[1]);
            fillRandom(frame, rng);
            randomPalette(palette, rng);
            FrameScaler scaler;
            scaler.configure(mode, FrameW, FrameH, size[0], size[1]);
            Output out(size[0], size[1], 0x12345678u);
            scaler.scale(frame, palette, out.pixels.data(), out.pitch());
            const Rect& p = l.picture;
            for (int y = 0; y < out.height; ++y)
                for (int x = 0; x < out.width; ++x) {
                    uint32_t expected = 0x12345678u;
                    if (x >= p.left && x < p.right && y >= p.top && y < p.bottom) {
                        const int sx = (2 * (x - p.left) + 1) * FrameW / (2 * p.width());
                        const int sy = (2 * (y - p.top) + 1) * FrameH / (2 * p.height());
                        expected =
                            palette[frame.pixels()[static_cast<size_t>(sy) * frame.pitch() + sx]];
                    }
                    ASSERT_EQ(out.at(x, y), expected) << "at " << x << "," << y;
                }
        }
}

// The smooth step against the same scale worked out in floating point: the frame blown up
// by the whole factor, then sampled between its pixel centres.
double referenceSmooth(const std::vector<double>& channel, int n, int m, int factor, double at,
                       int stride, int offset) {
    (void)m;
    const int larger = n * factor;
    double u = at;
    if (u < 0) u = 0;
    int i = static_cast<int>(std::floor(u));
    double f = u - i;
    if (i >= larger - 1) {
        i = larger - 1;
        f = 0;
    }
    const int a = i / factor, b = std::min(i + 1, larger - 1) / factor;
    return channel[static_cast<size_t>(offset + a * stride)] * (1 - f) +
           channel[static_cast<size_t>(offset + b * stride)] * f;
}

TEST(FrameScaler, SmoothScalingMatchesAFloatingPointReference) {
    std::mt19937 rng(8);
    Surface frame(FrameW, FrameH);
    uint32_t palette[256];
    int checked = 0;
    for (ScaleMode mode : {ScaleMode::Crisp, ScaleMode::Integer})
        for (const auto& size : Sizes) {
            const ScaleLayout l = platform::scaleLayout(mode, FrameW, FrameH, size[0], size[1]);
            if (!l.smooth) continue;
            SCOPED_TRACE(testing::Message()
                         << "mode " << static_cast<int>(mode) << ", " << size[0] << "x" << size[1]);
            fillRandom(frame, rng);
            randomPalette(palette, rng);
            FrameScaler scaler;
            scaler.configure(mode, FrameW, FrameH, size[0], size[1]);
            Output out(size[0], size[1], 0x12345678u);
            scaler.scale(frame, palette, out.pixels.data(), out.pitch());
            const Rect& p = l.picture;
            const int k = l.factor;
            for (int shift = 0; shift < 32; shift += 8) {
                std::vector<double> channel(static_cast<size_t>(FrameW) * FrameH);
                for (int y = 0; y < FrameH; ++y)
                    for (int x = 0; x < FrameW; ++x)
                        channel[static_cast<size_t>(y) * FrameW + x] =
                            (palette[frame.pixels()[static_cast<size_t>(y) * frame.pitch() + x]] >>
                             shift) &
                            0xFF;
                for (int y = 0; y < out.height; ++y)
                    for (int x = 0; x < out.width; ++x) {
                        const uint32_t got = out.at(x, y);
                        if (x < p.left || x >= p.right || y < p.top || y >= p.bottom) {
                            ASSERT_EQ(got, 0x12345678u) << "a bar was written at " << x << "," << y;
                            continue;
                        }
                        const double u = (x - p.left + 0.5) * FrameW * k / p.width() - 0.5;
                        const double v = (y - p.top + 0.5) * FrameH * k / p.height() - 0.5;
                        // Across each of the two rows, then between them.
                        double vv = std::max(v, 0.0);
                        int j = static_cast<int>(std::floor(vv));
                        double g = vv - j;
                        if (j >= FrameH * k - 1) {
                            j = FrameH * k - 1;
                            g = 0;
                        }
                        const int r0 = j / k, r1 = std::min(j + 1, FrameH * k - 1) / k;
                        const double top =
                            referenceSmooth(channel, FrameW, p.width(), k, u, 1, r0 * FrameW);
                        const double bottom =
                            referenceSmooth(channel, FrameW, p.width(), k, u, 1, r1 * FrameW);
                        const double expected = top * (1 - g) + bottom * g;
                        ASSERT_NEAR(static_cast<double>((got >> shift) & 0xFF), expected, 3.0)
                            << "channel " << shift << " at " << x << "," << y;
                    }
            }
            ++checked;
        }
    EXPECT_GT(checked, 4);
}

// One colour in gives that colour out everywhere in the picture, in every mode at every
// size, the smooth step's rounding included; the bars keep what they had.
TEST(FrameScaler, OneColourFillsExactlyThePicture) {
    Surface frame(640, 480);
    std::memset(frame.pixels(), 7, static_cast<size_t>(frame.pitch()) * 480);
    uint32_t palette[256] = {};
    palette[7] = 0xFFC0FFEEu;
    const int sizes[][2] = {{640, 480}, {1920, 1080}, {1366, 768},
                            {800, 600}, {321, 241},   {1024, 1280}};
    for (ScaleMode mode : AllModes)
        for (const auto& size : sizes) {
            SCOPED_TRACE(testing::Message()
                         << "mode " << static_cast<int>(mode) << ", " << size[0] << "x" << size[1]);
            FrameScaler scaler;
            scaler.configure(mode, 640, 480, size[0], size[1]);
            Output out(size[0], size[1], 0u);
            scaler.scale(frame, palette, out.pixels.data(), out.pitch());
            const Rect& p = scaler.layout().picture;
            size_t inside = 0, wrong = 0;
            for (int y = 0; y < out.height; ++y)
                for (int x = 0; x < out.width; ++x) {
                    const bool in = x >= p.left && x < p.right && y >= p.top && y < p.bottom;
                    inside += in;
                    wrong += out.at(x, y) != (in ? palette[7] : 0u);
                }
            EXPECT_EQ(wrong, 0u);
            EXPECT_EQ(inside, static_cast<size_t>(p.width()) * p.height());
        }
}

// What Crisp is for: sharp pixels at 2.25 times are two and three screen pixels wide in
// turn; Crisp blows the frame up twice and smooths the rest, so every frame column gets
// about the same share of the screen and each seam is blended over at most two screen
// columns (a column has two).
TEST(FrameScaler, CrispGivesEveryColumnAboutTheSameWidth) {
    const int outW = 1440, outH = 1080;
    uint32_t palette[256] = {};
    palette[1] = 0xFFFFFFFFu;
    auto widthOf = [&](ScaleMode mode, int column) {
        Surface frame(640, 480);
        for (int y = 0; y < 480; ++y)
            frame.pixels()[static_cast<size_t>(y) * frame.pitch() + column] = 1;
        FrameScaler scaler;
        scaler.configure(mode, 640, 480, outW, outH);
        Output out(outW, outH, 0u);
        scaler.scale(frame, palette, out.pixels.data(), out.pitch());
        double total = 0;
        int blended = 0;
        for (int x = 0; x < outW; ++x) {
            const uint32_t v = out.at(x, 500) & 0xFF;
            total += v / 255.0;
            blended += v != 0 && v != 255;
        }
        EXPECT_LE(blended, mode == ScaleMode::Nearest ? 0 : 4) << "column " << column;
        return total;
    };
    double nearestLeast = 1e9, nearestMost = 0, crispLeast = 1e9, crispMost = 0;
    for (int column = 100; column < 118; ++column) {
        const double n = widthOf(ScaleMode::Nearest, column), c = widthOf(ScaleMode::Crisp, column);
        nearestLeast = std::min(nearestLeast, n);
        nearestMost = std::max(nearestMost, n);
        crispLeast = std::min(crispLeast, c);
        crispMost = std::max(crispMost, c);
    }
    EXPECT_EQ(nearestLeast, 2.0);
    EXPECT_EQ(nearestMost, 3.0);
    EXPECT_GT(crispLeast, 2.1);
    EXPECT_LT(crispMost, 2.4);
}

// Configured again for a new window size, the same scaler draws the new layout.
TEST(FrameScaler, FollowsAResize) {
    Surface frame(FrameW, FrameH);
    std::memset(frame.pixels(), 3, static_cast<size_t>(frame.pitch()) * FrameH);
    uint32_t palette[256] = {};
    palette[3] = 0xFF00FF00u;
    FrameScaler scaler;
    scaler.configure(ScaleMode::Crisp, FrameW, FrameH, 50, 31);
    Output first(50, 31, 0u);
    scaler.scale(frame, palette, first.pixels.data(), first.pitch());
    scaler.configure(ScaleMode::Crisp, FrameW, FrameH, 32, 24);
    EXPECT_FALSE(scaler.layout().smooth);
    Output second(32, 24, 0u);
    scaler.scale(frame, palette, second.pixels.data(), second.pitch());
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 32; ++x) ASSERT_EQ(second.at(x, y), palette[3]);
}

}  // namespace
