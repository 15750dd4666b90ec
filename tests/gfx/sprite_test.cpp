// Sprite: construction from a picture, position and movement, animation, drawing with
// clipping and stretching, pixel-exact overlap.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "gfx/direction.h"
#include "gfx/sprite.h"
#include "tests/support/fixture_resources.h"

using platform::Rect;

namespace {

const uint8_t Key = 254;

// Exposes the protected members the Part's edge cases talk about.
class TestSprite : public Sprite {
public:
    using Sprite::Sprite;
    void setFloat(float fx, float fy) {
        x = fx;
        y = fy;
    }
    float fx() const { return x; }
    float fy() const { return y; }
    int counter() const { return animCounter; }
    int drawCalls = 0;
    void draw(Surface* target) override {
        ++drawCalls;
        Sprite::draw(target);
    }
};

uint8_t at(const Surface& s, int x, int y) {
    return s.pixels()[static_cast<size_t>(y) * s.pitch() + x];
}

// A w x h picture of `frames` frames: frame f is filled with 10 + f except a one-pixel key
// border, so the top-left pixel is the key.
std::vector<uint8_t> framedStrip(int w, int frameH, int frames) {
    std::vector<uint8_t> px(static_cast<size_t>(w) * frameH * frames);
    for (int f = 0; f < frames; ++f)
        for (int y = 0; y < frameH; ++y)
            for (int x = 0; x < w; ++x) {
                const bool border = x == 0 || y == 0 || x == w - 1 || y == frameH - 1;
                px[static_cast<size_t>(f * frameH + y) * w + x] =
                    border ? Key : static_cast<uint8_t>(10 + f);
            }
    return px;
}

}  // namespace

class SpriteTest : public ::testing::Test {
protected:
    void SetUp() override {
        buildDirectionTables();
        res.addBitmap(500, 6, 24, framedStrip(6, 6, 4));  // 4 frames of 6x6
        // 10x10, every pixel opaque (colour 30 + row) but the top-left key.
        std::vector<uint8_t> block(100);
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 10; ++x) block[y * 10 + x] = static_cast<uint8_t>(30 + y);
        block[0] = Key;
        block[1] = 29;  // the key is only what the top-left holds
        res.addBitmap(501, 10, 10, block);
        // 10x10 of colour 40; the tests give it key 7, which it does not hold: all opaque.
        res.addBitmap(502, 10, 10, std::vector<uint8_t>(100, 40));
        // 38 x 40 with 7 rows spare: 3 frames of 11 rows? height 40 / 3 = 13.
        res.addBitmap(503, 7, 40, std::vector<uint8_t>(280, 41));
    }
    FixtureResources res;
};

TEST_F(SpriteTest, TakesSizesAndKeyFromThePicture) {
    TestSprite s(500, 4);
    EXPECT_EQ(s.getWidth(), 6);
    EXPECT_EQ(s.getHeight(), 6);
    EXPECT_EQ(s.getColourKey(), Key);
    ASSERT_NE(s.getSurface(), nullptr);
    EXPECT_EQ(s.getSurface()->height(), 24);
    EXPECT_EQ(s.getSurface()->colourKey(), Key);
    TestSprite odd(503, 3);
    EXPECT_EQ(odd.getHeight(), 13);
    TestSprite zero(503, 0);  // frame count at least 1
    EXPECT_EQ(zero.getHeight(), 40);
    EXPECT_EQ(s.getX(), 0);
    EXPECT_EQ(s.getHeading(), -1);
    EXPECT_FLOAT_EQ(s.getSpeed(), 1.0f);
    EXPECT_EQ(s.isFirstCycle(), 1);
}

TEST_F(SpriteTest, MissingPictureIsEmpty) {
    TestSprite s(9999, 4);
    EXPECT_EQ(s.getWidth(), 0);
    EXPECT_EQ(s.getHeight(), 0);
    EXPECT_EQ(s.getSurface(), nullptr);
    Surface target(20, 20);
    target.fill(nullptr, 3);
    s.draw(&target);
    s.drawScaled(&target, 50);
    s.drawScaled(&target, 900, 200);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x) ASSERT_EQ(at(target, x, y), 3);
    TestSprite full(502, 1);
    EXPECT_FALSE(s.overlaps(full));
    EXPECT_FALSE(full.overlaps(s));
    s.animate();
}

TEST_F(SpriteTest, PositionsRoundHalfAwayFromZero) {
    TestSprite s(500, 4);
    s.setFloat(10.5f, -10.5f);
    EXPECT_EQ(s.getX(), 11);
    EXPECT_EQ(s.getY(), -11);
    s.setFloat(-10.5f, 10.4f);
    EXPECT_EQ(s.getX(), -11);
    EXPECT_EQ(s.getY(), 10);
    s.centreAt(100, 50);
    EXPECT_EQ(s.getX(), 97);
    EXPECT_EQ(s.getY(), 47);
    EXPECT_EQ(s.getCentreX(), 100);
    EXPECT_EQ(s.getCentreY(), 50);
    TestSprite b(501, 1);
    b.centreAt(5, 5);
    EXPECT_EQ(b.getX(), 0);
    b.setX(-3);
    b.setY(7);
    EXPECT_EQ(b.getX(), -3);
    EXPECT_EQ(b.getY(), 7);
    // Odd sizes (7 wide, 13 high a frame): the halves are whole pixels, 3 and 6, both when
    // centring and when reporting the centre of the rounded position.
    TestSprite odd(503, 3);
    odd.centreAt(100, 50);
    EXPECT_EQ(odd.fx(), 97.0f);
    EXPECT_EQ(odd.fy(), 44.0f);
    odd.setFloat(10.4f, -10.6f);
    EXPECT_EQ(odd.getCentreX(), 13);
    EXPECT_EQ(odd.getCentreY(), -5);
}

TEST_F(SpriteTest, StepAlongHeading) {
    const struct {
        int heading;
        float speed, dx, dy;
    } cases[] = {{-1, 1.0f, 0, 0},
                 {0, 1.0f, 1, 0},
                 {64, 1.0f, 0, -1},
                 {128, 2.0f, -2, 0},
                 {192, 0.5f, 0, 0.5f}};
    for (const auto& c : cases) {
        TestSprite s(500, 4);
        s.setPosition(10, 20);
        s.setHeading(c.heading);
        s.setSpeed(c.speed);
        s.step();
        EXPECT_FLOAT_EQ(s.fx(), 10 + c.dx) << c.heading;
        EXPECT_FLOAT_EQ(s.fy(), 20 + c.dy) << c.heading;
    }
    TestSprite s(500, 4);
    s.setHeading(32);
    s.step();
    EXPECT_FLOAT_EQ(s.fx(), 0.70711f);
    EXPECT_FLOAT_EQ(s.fy(), -0.70711f);
}

TEST_F(SpriteTest, AnimateCyclesAndDropsFirstCycle) {
    const struct {
        int frames, delay;
        std::vector<int> seq;
        int firstCycleDropsAt;  // index of the call whose return brings the counter to 0
    } cases[] = {
        {4, 0, {1, 2, 3, 0, 1, 2, 3, 0}, 3},
        {4, 1, {0, 1, 1, 2, 2, 3, 3, 0, 0, 1}, 7},
        {1, 0, {0, 0, 0}, 0},
        {2, 2, {0, 0, 1, 1, 1, 0, 0}, 5},
    };
    for (const auto& c : cases) {
        TestSprite s(500, c.frames);
        s.setFrameDelay(c.delay);
        for (size_t i = 0; i < c.seq.size(); ++i) {
            EXPECT_EQ(s.animate(), c.seq[i]) << c.frames << "/" << c.delay << " call " << i;
            EXPECT_EQ(s.isFirstCycle(), static_cast<int>(i) < c.firstCycleDropsAt ? 1 : 0)
                << "call " << i;
        }
        s.restartAnimation();
        EXPECT_EQ(s.isFirstCycle(), 1);
        EXPECT_EQ(s.getFrame(), 0);
        EXPECT_EQ(s.counter(), 0);
    }
    TestSprite s(500, 4);
    s.setFrame(2);
    s.animate();
    s.setFrameDelay(3);
    EXPECT_EQ(s.getFrame(), 1);  // the frame waits for the next animate
    EXPECT_EQ(s.counter(), 0);
}

TEST_F(SpriteTest, DrawsTheCurrentFrameKeyed) {
    TestSprite s(500, 4);
    Surface target(10, 10);
    target.fill(nullptr, 1);
    s.setFrame(2);
    s.drawAt(2, 3, &target);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x) {
            const bool inner = x >= 3 && x <= 6 && y >= 4 && y <= 7;
            ASSERT_EQ(at(target, x, y), inner ? 12 : 1) << x << "," << y;
        }
    // Opaque: the key border is drawn too.
    s.setTransparent(0);
    s.setFrame(0);
    s.setPosition(2, 3);
    s.draw(&target);
    EXPECT_EQ(at(target, 2, 3), Key);
    EXPECT_EQ(at(target, 3, 4), 10);
    s.draw(nullptr);  // nothing happens
}

TEST_F(SpriteTest, ClippedOverEveryEdge) {
    // The 10x10 block (row r coloured 30 + r, top-left key) hanging over each edge.
    const struct {
        int x, y;
    } places[] = {{-5, 4},  {45, 4},  {20, -6}, {20, 26}, {-7, -7},
                  {47, 27}, {-9, 25}, {49, -9}, {-20, 4}, {60, 40}};
    for (const auto& p : places) {
        TestSprite s(501, 1);
        Surface target(50, 30);
        target.setClip(Rect{0, 0, 50, 30});
        target.fill(nullptr, 1);
        s.setPosition(p.x, p.y);
        s.draw(&target);
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 50; ++x) {
                const int sx = x - p.x, sy = y - p.y;
                uint8_t expect = 1;
                if (sx >= 0 && sx < 10 && sy >= 0 && sy < 10 && !(sx == 0 && sy == 0))
                    expect = sy == 0 && sx == 1 ? 29 : static_cast<uint8_t>(30 + sy);
                ASSERT_EQ(at(target, x, y), expect)
                    << "at " << p.x << "," << p.y << " pixel " << x << "," << y;
            }
    }
}

TEST_F(SpriteTest, ClipRectangleOfTheTarget) {
    TestSprite s(502, 1);
    s.setColourKey(7);
    Surface target(30, 30);
    target.setClip(Rect{5, 5, 25, 25});
    s.setPosition(0, 0);
    s.draw(&target);
    EXPECT_EQ(at(target, 4, 4), 0);
    EXPECT_EQ(at(target, 5, 5), 40);
    EXPECT_EQ(at(target, 9, 9), 40);
    EXPECT_EQ(at(target, 10, 9), 0);
}

TEST_F(SpriteTest, ScaledHundredIsDraw) {
    TestSprite s(500, 4);
    Surface target(20, 20);
    s.drawScaled(&target, 100, 100);
    EXPECT_EQ(s.drawCalls, 1);
    s.drawScaled(&target, 100);
    EXPECT_EQ(s.drawCalls, 2);
    s.drawScaled(&target, 50);
    s.drawScaledHeight(&target, 50);
    EXPECT_EQ(s.drawCalls, 2);
    s.drawScaled(nullptr, 100);
    EXPECT_EQ(s.drawCalls, 2);
}

TEST_F(SpriteTest, ScaledFiftyIsCentred) {
    // 10x10 block at (20, 20): centre (25, 25); at 50% it covers 5x5 from (23, 23).
    TestSprite s(502, 1);
    s.setColourKey(7);
    Surface target(60, 60);
    target.fill(nullptr, 1);
    s.setPosition(20, 20);
    s.drawScaled(&target, 50, 50);
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 60; ++x) {
            const bool inside = x >= 23 && x < 28 && y >= 23 && y < 28;
            ASSERT_EQ(at(target, x, y), inside ? 40 : 1) << x << "," << y;
        }
    // 200% wide, 50% high: 20x5 from (15, 23).
    target.fill(nullptr, 1);
    s.drawScaled(&target, 200, 50);
    EXPECT_EQ(at(target, 15, 23), 40);
    EXPECT_EQ(at(target, 34, 27), 40);
    EXPECT_EQ(at(target, 14, 23), 1);
    EXPECT_EQ(at(target, 35, 27), 1);
    EXPECT_EQ(at(target, 15, 28), 1);
    // Zero size draws nothing.
    target.fill(nullptr, 1);
    s.drawScaled(&target, 0, 100);
    s.drawScaledHeight(&target, 4);  // 0.4 rows rounds to 0
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 60; ++x) ASSERT_EQ(at(target, x, y), 1);
}

TEST_F(SpriteTest, ScaledSizesRoundHalfAwayAndCentreOnTheFrame) {
    // Three 10x8 frames coloured 50, 51, 52, drawn opaque at (20, 20): centre (25, 24).
    // w = roundToInt(x% x 0.01 x 10) and h = roundToInt(y% x 0.01 x 8) (one frame, not
    // the strip); the box starts at the centre less the integer half.
    std::vector<uint8_t> px;
    for (int f = 0; f < 3; ++f) px.insert(px.end(), 80, static_cast<uint8_t>(50 + f));
    res.addBitmap(506, 10, 24, px);
    const struct {
        int frame, xPercent, yPercent;
        int left, top, w, h;
    } cases[] = {
        {1, 50, 50, 23, 22, 5, 4},    // halves
        {2, 45, 100, 23, 20, 5, 8},   // 4.5 rounds up; h alone keeps its size
        {0, 100, 25, 20, 23, 10, 2},  //
        {1, 15, 65, 24, 22, 2, 5},    // 1.5 up, 5.2 down
        {2, 55, 150, 22, 18, 6, 12},  // 5.5 up
        {0, 5, 100, 25, 20, 1, 8},    // 0.5 up to one column
        {1, 0, 50, 0, 0, 0, 0},       // nothing
    };
    for (const auto& c : cases) {
        TestSprite s(506, 3);
        s.setTransparent(0);
        s.setPosition(20, 20);
        s.setFrame(c.frame);
        Surface target(60, 60);
        target.fill(nullptr, 1);
        s.drawScaled(&target, c.xPercent, c.yPercent);
        EXPECT_EQ(s.drawCalls, 0);
        for (int y = 0; y < 60; ++y)
            for (int x = 0; x < 60; ++x) {
                const bool inside =
                    x >= c.left && x < c.left + c.w && y >= c.top && y < c.top + c.h;
                ASSERT_EQ(at(target, x, y), inside ? 50 + c.frame : 1)
                    << c.xPercent << "/" << c.yPercent << " at " << x << "," << y;
            }
    }
}

TEST_F(SpriteTest, ScaledNineHundredIsClippedToTheRightPart) {
    // The block with rows 30 + r, at 900% = 90x90 about centre (5, 5): from (-40, -40).
    // Clipped to the 20x20 target, the visible part is source rows 4 to 6 (pixels 0..19
    // map to (y + 40) / 9 = 4.4 .. 6.6) and source columns 4 to 6.
    TestSprite s(501, 1);
    Surface target(20, 20);
    target.fill(nullptr, 1);
    s.setPosition(0, 0);
    s.drawScaled(&target, 900);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x)
            ASSERT_EQ(at(target, x, y), 30 + (y + 40) / 9) << x << "," << y;
    // The keyed top-left pixel covers 9x9 at (-40, -40): off screen. Move so it shows.
    target.fill(nullptr, 1);
    s.setPosition(40, 40);  // centre (45, 45): from (0, 0)
    s.drawScaled(&target, 900);
    EXPECT_EQ(at(target, 0, 0), 1);
    EXPECT_EQ(at(target, 8, 8), 1);
    EXPECT_EQ(at(target, 9, 0), 29);
    EXPECT_EQ(at(target, 17, 8), 29);
    EXPECT_EQ(at(target, 18, 0), 30);
    EXPECT_EQ(at(target, 0, 9), 31);
}

TEST_F(SpriteTest, OverlapAtOpaqueTransparentAndTouchingPixels) {
    // Two 6x6 framed sprites: one-pixel transparent border, inner 4x4 opaque. a's opaque
    // columns are 1..4, b's bx + 1..bx + 4: they share one when |bx| <= 3 (rows alike).
    const struct {
        int bx, by;
        bool expect;
    } cases[] = {
        {0, 0, true},  {3, 0, true},      {3, 3, true},  {-3, -3, true},  {-3, 2, true},
        {4, 0, false}, {0, 4, false},     {4, 4, false}, {-4, -4, false},  // the borders meet only
        {5, 0, false}, {-5, 0, false},    {0, 5, false}, {0, -5, false},  {5, 5, false},
        {6, 0, false}, {100, 100, false},
    };
    for (const auto& c : cases) {
        TestSprite a(500, 4), b(500, 4);
        a.setPosition(0, 0);
        b.setPosition(c.bx, c.by);
        EXPECT_EQ(a.overlaps(b), c.expect) << c.bx << "," << c.by;
        EXPECT_EQ(b.overlaps(a), c.expect) << c.bx << "," << c.by;
    }
}

TEST_F(SpriteTest, OverlapTouchingEdgesIntersect) {
    // Fully opaque blocks: sharing only the edge column counts (the edges are inclusive).
    TestSprite a(502, 1), b(502, 1);
    a.setColourKey(7);
    b.setColourKey(7);
    a.setPosition(0, 0);
    b.setPosition(9, 9);
    EXPECT_TRUE(a.overlaps(b));
    b.setPosition(10, 9);
    EXPECT_FALSE(a.overlaps(b));
    b.setPosition(-9, 0);
    EXPECT_TRUE(a.overlaps(b));
    b.setPosition(0, -10);
    EXPECT_FALSE(a.overlaps(b));
}

TEST_F(SpriteTest, OverlapUsesEachFrameAndKeyWhateverTheDrawMode) {
    TestSprite a(501, 1), b(502, 1);
    b.setColourKey(7);
    a.setTransparent(0);  // the key still counts for overlap
    a.setPosition(0, 0);
    b.setPosition(-9, -9);  // only a's key pixel (0, 0) under b
    EXPECT_FALSE(a.overlaps(b));
    b.setPosition(-8, -9);  // a's pixel (1, 0) is 29: opaque
    EXPECT_TRUE(a.overlaps(b));
    // Frames: a framed strip's frame 3 against the block.
    TestSprite f(500, 4);
    f.setFrame(3);
    f.setPosition(20, 20);
    b.setPosition(25, 25);  // shares f's corner pixel (5, 5): the border, transparent
    EXPECT_FALSE(f.overlaps(b));
    b.setPosition(24, 24);  // f's (4, 4): inner
    EXPECT_TRUE(f.overlaps(b));
}

TEST_F(SpriteTest, AKeyOutsideTheByteRangeMakesEveryPixelOpaque) {
    // A picture of colour 255 all over, its own key; with no byte as its key it draws
    // whole, and overlap must count every pixel too (also on the 16-pixel path).
    res.addBitmap(504, 20, 3, std::vector<uint8_t>(60, 255));
    res.addBitmap(505, 20, 3, std::vector<uint8_t>(60, 40));
    for (const int key : {-1, 256, 511}) {
        TestSprite a(504, 1), b(505, 1);
        b.setColourKey(7);
        EXPECT_FALSE(a.overlaps(b)) << "keyed by its own colour";
        a.setColourKey(key);
        Surface target(20, 3);
        a.draw(&target);
        EXPECT_EQ(at(target, 0, 0), 255) << key;
        for (const int x : {-19, 0, 5, 19}) {  // 1, 20 (16 a step), 15 and 1 shared columns
            b.setPosition(x, 0);
            EXPECT_TRUE(a.overlaps(b)) << key << " at " << x;
            EXPECT_TRUE(b.overlaps(a)) << key << " at " << x;
        }
    }
}

TEST_F(SpriteTest, OverlapLeavesTheBlitPlansAlone) {
    // Painters test each other every frame and are then drawn keyed: the test only reads
    // their pixels, so the plans worked out for the draw must survive it.
    TestSprite a(500, 4), b(500, 4);
    Surface target(40, 40);
    a.draw(&target);
    b.draw(&target);
    const unsigned plansA = a.getSurface()->planBuilds(), plansB = b.getSurface()->planBuilds();
    ASSERT_EQ(plansA, 1u);
    b.setPosition(2, 2);
    for (int frame = 0; frame < 3; ++frame) {
        ASSERT_TRUE(a.overlaps(b));  // boxes and pixels meet: the scan runs
        a.draw(&target);
        b.draw(&target);
    }
    EXPECT_EQ(a.getSurface()->planBuilds(), plansA);
    EXPECT_EQ(b.getSurface()->planBuilds(), plansB);
}

// Pixel-exact overlap against a plain loop, over random shapes, positions and frames.
TEST(SpriteOverlap, MatchesAPlainLoop) {
    FixtureResources res;
    std::mt19937 rng(4321);
    for (int round = 0; round < 300; ++round) {
        const int w1 = 1 + rng() % 50, h1 = 1 + rng() % 30, w2 = 1 + rng() % 50,
                  h2 = 1 + rng() % 30;
        const int f1 = 1 + rng() % 3, f2 = 1 + rng() % 3;
        const int density = 1 + rng() % 40;  // one pixel in `density` opaque
        std::vector<uint8_t> p1(static_cast<size_t>(w1) * h1 * f1),
            p2(static_cast<size_t>(w2) * h2 * f2);
        for (auto& v : p1) v = rng() % density == 0 ? 5 : Key;
        for (auto& v : p2) v = rng() % density == 0 ? 6 : Key;
        p1[0] = Key;
        p2[0] = Key;
        res.addBitmap(700, w1, h1 * f1, p1);
        res.addBitmap(701, w2, h2 * f2, p2);
        TestSprite a(700, f1), b(701, f2);
        a.setFrame(rng() % f1);
        b.setFrame(rng() % f2);
        a.setPosition(static_cast<int>(rng() % 40), static_cast<int>(rng() % 40));
        b.setPosition(static_cast<int>(rng() % 80) - 20, static_cast<int>(rng() % 80) - 20);
        bool expect = false;
        for (int y = -40; y < 100 && !expect; ++y)
            for (int x = -40; x < 100 && !expect; ++x) {
                const int ax = x - a.getX(), ay = y - a.getY(), bx = x - b.getX(),
                          by = y - b.getY();
                if (ax < 0 || ay < 0 || ax >= w1 || ay >= h1 || bx < 0 || by < 0 || bx >= w2 ||
                    by >= h2)
                    continue;
                expect = p1[static_cast<size_t>(a.getFrame() * h1 + ay) * w1 + ax] != Key &&
                         p2[static_cast<size_t>(b.getFrame() * h2 + by) * w2 + bx] != Key;
            }
        ASSERT_EQ(a.overlaps(b), expect) << "round " << round;
        ASSERT_EQ(b.overlaps(a), expect) << "round " << round;
    }
}
