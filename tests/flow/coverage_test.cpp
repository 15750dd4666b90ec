// The coverage count against a plain four-comparison count, and the scene's percentages.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "match/canvas.h"
#include "match/painter.h"
#include "tests/flow/match_fixture.h"

namespace {

void referenceCount(const uint8_t* pixels, int pitch, int left, int top, int right, int bottom,
                    const uint8_t colours[4], uint32_t counts[4]) {
    for (int k = 0; k < 4; ++k) counts[k] = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x)
            for (int k = 0; k < 4; ++k)
                if (pixels[y * pitch + x] == colours[k]) counts[k] += 1;
}

// A canvas-sized picture with a wider pitch: noise of a few indices, painted blocks, and
// paint right up to the rectangle's edges, so that every row tail is exercised.
std::vector<uint8_t> paintedFixture(int pitch, int height) {
    std::vector<uint8_t> p(static_cast<size_t>(pitch) * height);
    const uint8_t inks[] = {0, 7, 7, 200, 255, 31, 128, 1};
    unsigned r = 12345;
    for (uint8_t& b : p) {
        r = r * 1103515245u + 12345u;
        b = inks[(r >> 16) % 8];
    }
    for (int y = 100; y < 300; ++y)
        for (int x = 0; x < 350; ++x) p[y * pitch + x] = 200;
    for (int y = 0; y < height; ++y) p[y * pitch + 1 + (y % 40)] = 255;
    return p;
}

TEST(CoverageCount, MatchesThePlainCount) {
    const int pitch = 672, height = 448;
    const std::vector<uint8_t> pixels = paintedFixture(pitch, height);
    struct Colours {
        uint8_t c[4];
    };
    // The game's case, repeated indices, the extremes of the byte.
    const Colours colourSets[] = {
        {{7, 200, 255, 31}}, {{7, 7, 0, 0}}, {{0, 255, 128, 1}}, {{9, 10, 11, 12}}};
    struct Rect {
        int left, top, right, bottom;
    };
    const Rect rects[] = {{1, 1, 639, 447}, {0, 0, 640, 448},  {1, 1, 2, 447},  {3, 5, 18, 9},
                          {3, 5, 19, 9},    {3, 5, 20, 9},     {2, 0, 49, 448}, {5, 5, 5, 100},
                          {0, 0, 655, 1},   {17, 200, 33, 201}};
    for (const Colours& cs : colourSets) {
        for (const Rect& r : rects) {
            uint32_t ours[4], plain[4];
            countColours(pixels.data(), pitch, r.left, r.top, r.right, r.bottom, cs.c, ours);
            referenceCount(pixels.data(), pitch, r.left, r.top, r.right, r.bottom, cs.c, plain);
            for (int k = 0; k < 4; ++k)
                EXPECT_EQ(ours[k], plain[k]) << "rect " << r.left << "," << r.top << "-" << r.right
                                             << "," << r.bottom << " colour " << int(cs.c[k]);
        }
    }
}

TEST(CoverageCount, OneColourEverywhereDoesNotOverflow) {
    const int pitch = 640, height = 448;
    std::vector<uint8_t> pixels(static_cast<size_t>(pitch) * height, 42);
    const uint8_t colours[4] = {42, 43, 42, 0};
    uint32_t counts[4];
    countColours(pixels.data(), pitch, 1, 1, 639, 447, colours, counts);
    EXPECT_EQ(counts[0], 638u * 446u);
    EXPECT_EQ(counts[1], 0u);
    EXPECT_EQ(counts[2], 638u * 446u);
    EXPECT_EQ(counts[3], 0u);
}

// Paints `pixels` pixels of painter i's colour into the counted area of a canvas wiped
// clean of the stamps made so far.
void paintPixels(MatchScene& scene, int painter, long pixels) {
    Surface* s = scene.canvas().surface();
    const uint8_t blank = s->pixels()[0];
    for (int y = 0; y < s->height(); ++y)
        for (int x = 0; x < s->width(); ++x) s->pixels()[y * s->pitch() + x] = blank;
    const uint8_t colour = scene.painter(painter).colourIndex();
    for (long n = 0; n < pixels; ++n) {
        const int x = 1 + static_cast<int>(n % 638), y = 1 + static_cast<int>(n / 638);
        s->pixels()[y * s->pitch() + x] = colour;
    }
}

TEST(CoverageCount, PercentagesRoundHalfAwayFromZero) {
    struct Case {
        bool battle;
        long pixels;
        int coverage;
    };
    // 284548 pixels are counted: 1422 of them are just under half a percent, 142 just
    // under half a tenth.
    const Case cases[] = {{true, 1422, 0},        {true, 1423, 1},    {true, 284548, 100},
                          {true, 284548 / 2, 50}, {false, 142, 0},    {false, 143, 1},
                          {false, 284548, 1000},  {false, 28455, 100}};
    for (const Case& c : cases) {
        MatchSetup s;
        s.battle = c.battle;
        s.kinds = {{HUMAN, COMPUTER, COMPUTER, COMPUTER}};
        MatchGame m(s);
        m.game.frame();  // the round starts: a blank canvas
        MatchScene& scene = m.scene();
        paintPixels(scene, 0, c.pixels);
        scene.countCoverage();
        EXPECT_EQ(scene.painter(0).coverage(), c.coverage) << c.battle << " " << c.pixels;
    }
}

TEST(CoverageCount, PaintNeverReachesTheEdgeSoAtMost97Percent) {
    for (bool battle : {true, false}) {
        MatchSetup s;
        s.battle = battle;
        s.kinds = {{HUMAN, COMPUTER, COMPUTER, DISABLED}};
        MatchGame m(s);
        m.game.frame();
        MatchScene& scene = m.scene();
        // Everything a stamp can reach: the surface's clip rectangle.
        scene.canvas().surface()->fill(nullptr, scene.painter(1).colourIndex());
        for (int i = 0; i < 4; ++i) scene.painter(i).setCoverage(-1);
        scene.countCoverage();
        if (battle) {
            EXPECT_EQ(scene.painter(1).coverage(), 97);
            EXPECT_EQ(scene.painter(0).coverage(), 0);
            EXPECT_EQ(scene.painter(3).coverage(), 0);
        } else {
            EXPECT_EQ(scene.painter(0).coverage(), 0);
            // Only painter 0 is counted in ranking mode.
            EXPECT_EQ(scene.painter(1).coverage(), -1);
        }
    }
    MatchSetup s;
    s.battle = false;
    MatchGame m(s);
    m.game.frame();
    m.scene().canvas().surface()->fill(nullptr, m.scene().painter(0).colourIndex());
    m.scene().countCoverage();
    EXPECT_EQ(m.scene().painter(0).coverage(), 970);
}

TEST(CoverageCount, NoCanvasSurfaceMeansNobodyCovered) {
    MatchGame m;  // before its first step the canvas has no picture yet
    ASSERT_EQ(m.scene().canvas().surface(), nullptr);
    for (int i = 0; i < 4; ++i) m.scene().painter(i).setCoverage(33);
    m.scene().countCoverage();
    for (int i = 0; i < 4; ++i) EXPECT_EQ(m.scene().painter(i).coverage(), 0);
}

}  // namespace
