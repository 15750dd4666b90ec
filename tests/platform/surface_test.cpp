// The blitter against a plain reference loop, and the clipping rules of fill and blit.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

#include "platform/surface.h"

using platform::Rect;
using platform::Surface;

namespace {

// The plain loop every fast path must agree with: the source rectangle mapped onto the
// destination rectangle (nearest pixel, sampled at pixel centres), then clipped.
void referenceBlit(std::vector<uint8_t>& dst, int dw, int dh, const Rect& clip, const Rect& d,
                   const std::vector<uint8_t>& src, int sw, const Rect& s, int key) {
    (void)dh;
    // Besides having nothing to draw, an empty destination would make the divisions below divide
    // by zero.
    if (d.empty() || s.empty()) return;
    for (int y = std::max(d.top, clip.top); y < std::min(d.bottom, clip.bottom); ++y) {
        // The centre of row y lies at (y - d.top + 1/2) * s.height() / d.height(); doubling both
        // sides keeps it in whole numbers. For 2 rows stretched to 6, row 2 gives 5 * 2 / 12 = 0
        // and row 3 gives 7 * 2 / 12 = 1. At equal sizes it comes to y - d.top exactly. The offset
        // is taken from d.top and not from the clip, so clipping never shifts the sampling.
        const int sy =
            s.top + static_cast<int>((2LL * (y - d.top) + 1) * s.height() / (2LL * d.height()));
        for (int x = std::max(d.left, clip.left); x < std::min(d.right, clip.right); ++x) {
            const int sx =
                s.left + static_cast<int>((2LL * (x - d.left) + 1) * s.width() / (2LL * d.width()));
            const uint8_t p = src[static_cast<size_t>(sy) * sw + sx];
            // The key is an int so that -1 can mean no key: no byte equals it, and every pixel is
            // copied.
            if (p != key) dst[static_cast<size_t>(y) * dw + x] = p;
        }
    }
}

// The vector holds its rows end to end while the surface's rows lie pitch() bytes apart, and the
// pitch may exceed the width, so the copy goes row by row.
void load(Surface& s, const std::vector<uint8_t>& px) {
    uint8_t* p = s.pixels();
    for (int y = 0; y < s.height(); ++y)
        std::memcpy(p + static_cast<size_t>(y) * s.pitch(), &px[static_cast<size_t>(y) * s.width()],
                    s.width());
}

// Taking the surface as const selects the const pixels(), which does not make the plan stale;
// looking at a surface between blits therefore leaves its cache alone. Bytes between the width and
// the pitch are left out.
std::vector<uint8_t> contents(const Surface& s) {
    std::vector<uint8_t> v(static_cast<size_t>(s.width()) * s.height());
    for (int y = 0; y < s.height(); ++y)
        std::memcpy(&v[static_cast<size_t>(y) * s.width()],
                    s.pixels() + static_cast<size_t>(y) * s.pitch(), s.width());
    return v;
}

// The layouts of transparent pixels, from none at all to short irregular runs, so that the blits
// meet long opaque stretches as well as broken ones.
enum class Picture { Solid, Disc, Scattered, Stripes, Noise };

std::vector<uint8_t> makePicture(Picture kind, int w, int h, uint8_t key, std::mt19937& rng) {
    std::vector<uint8_t> px(static_cast<size_t>(w) * h);
    std::uniform_int_distribution<int> colour(0, 255);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t c = static_cast<uint8_t>(colour(rng));
            // An opaque pixel must not carry the key by chance, or it would count as transparent.
            // With key 255 the sum wraps to 0, which still differs from the key.
            if (c == key) c = static_cast<uint8_t>(key + 1);
            bool transparent = false;
            switch (kind) {
                case Picture::Solid: transparent = false; break;
                case Picture::Disc: {
                    // The half pixel puts the centre between the middle columns of an even width:
                    // at w = 4, x = 0 gives -1.5 and x = 3 gives 1.5, so the disc is symmetric.
                    const double dx = x - w / 2.0 + 0.5, dy = y - h / 2.0 + 0.5,
                                 r = std::min(w, h) / 2.0;
                    transparent = dx * dx + dy * dy > r * r;
                    break;
                }
                case Picture::Scattered: transparent = (rng() & 1) != 0; break;
                // Three transparent pixels in every twelve, moved by three from row to row:
                // columns 0 to 2 in row 0, columns 9 to 11 in row 1.
                case Picture::Stripes: transparent = ((x / 3) + y) % 4 == 0; break;
                case Picture::Noise: transparent = rng() % 7 == 0; break;
            }
            px[static_cast<size_t>(y) * w + x] = transparent ? key : c;
        }
    return px;
}

}  // namespace

TEST(Surface, StartsZeroedWithWholeClipAndNoKey) {
    Surface s(13, 7);
    EXPECT_EQ(s.width(), 13);
    EXPECT_EQ(s.height(), 7);
    EXPECT_GE(s.pitch(), 13);
    EXPECT_EQ(s.colourKey(), -1);
    EXPECT_EQ(s.clip().left, 0);
    EXPECT_EQ(s.clip().right, 13);
    EXPECT_EQ(s.clip().bottom, 7);
    for (uint8_t v : contents(s)) EXPECT_EQ(v, 0);
}

TEST(Surface, ClipIsCutToTheSurface) {
    Surface s(10, 10);
    s.setClip(Rect{-5, 2, 20, 8});
    EXPECT_EQ(s.clip().left, 0);
    EXPECT_EQ(s.clip().top, 2);
    EXPECT_EQ(s.clip().right, 10);
    EXPECT_EQ(s.clip().bottom, 8);
    // A clip wholly outside the surface has to become empty and not settle on an edge; clearClip
    // then brings the whole surface back.
    s.setClip(Rect{20, 20, 30, 30});
    EXPECT_TRUE(s.clip().empty());
    s.clearClip();
    EXPECT_EQ(s.clip().right, 10);
}

// With `whole` set, fill gets a null rectangle and `r` is ignored.
struct FillCase {
    Rect clip;
    bool whole;
    Rect r;
};

TEST(Surface, FillRespectsTheClip) {
    const FillCase cases[] = {
        {Rect{0, 0, 20, 15}, true, Rect{}},
        {Rect{3, 2, 17, 11}, true, Rect{}},
        {Rect{0, 0, 20, 15}, false, Rect{-4, -4, 6, 5}},
        {Rect{5, 5, 10, 10}, false, Rect{0, 0, 20, 15}},
        {Rect{0, 0, 20, 15}, false, Rect{18, 13, 40, 40}},
        {Rect{0, 0, 20, 15}, false, Rect{8, 8, 4, 12}},  // inverted: nothing
        {Rect{0, 0, 0, 0}, true, Rect{}},                // clip empty: nothing
    };
    for (const FillCase& c : cases) {
        Surface s(20, 15);
        s.setClip(c.clip);
        // The result is true even where the rectangle or the clip leaves nothing to draw.
        EXPECT_TRUE(s.fill(c.whole ? nullptr : &c.r, 9));
        const Rect area = c.whole ? Rect{0, 0, 20, 15} : c.r;
        for (int y = 0; y < 15; ++y)
            for (int x = 0; x < 20; ++x) {
                // Works out the overlap of the area and the clip pixel by pixel. An inverted
                // rectangle needs no special case: with left 8 and right 4, no x is both at least
                // 8 and under 4.
                const bool inside = x >= std::max(area.left, s.clip().left) &&
                                    x < std::min(area.right, s.clip().right) &&
                                    y >= std::max(area.top, s.clip().top) &&
                                    y < std::min(area.bottom, s.clip().bottom);
                ASSERT_EQ(s.pixels()[y * s.pitch() + x], inside ? 9 : 0) << x << "," << y;
            }
    }
}

TEST(Surface, BlitRefusesASourceRectangleOutsideTheSource) {
    Surface src(10, 10), dst(20, 20);
    // The first four reach one pixel past one side of the 10x10 source. The last two are inverted,
    // left 6 against right 5 and top 6 against bottom 5, and are refused too, whereas {3, 3, 3, 3}
    // below is merely empty and succeeds.
    const Rect bad[] = {{-1, 0, 5, 5}, {0, -1, 5, 5}, {0, 0, 11, 5},
                        {0, 0, 5, 11}, {6, 0, 5, 5},  {0, 6, 5, 5}};
    for (const Rect& r : bad) EXPECT_FALSE(dst.blit(Rect{0, 0, 5, 5}, src, r, false));
    EXPECT_TRUE(dst.blit(Rect{0, 0, 10, 10}, src, Rect{0, 0, 10, 10}, false));
    // Empty rectangles and blits clipped away entirely succeed and draw nothing.
    EXPECT_TRUE(dst.blit(Rect{0, 0, 0, 0}, src, Rect{0, 0, 10, 10}, false));
    // The destination may lie anywhere, unlike the source rectangle: outside the surface it is
    // clipped and still counts as success.
    EXPECT_TRUE(dst.blit(Rect{100, 100, 110, 110}, src, Rect{0, 0, 10, 10}, false));
    EXPECT_TRUE(dst.blit(Rect{0, 0, 5, 5}, src, Rect{3, 3, 3, 3}, false));
}

TEST(Surface, KeyedCopyLeavesKeyPixelsAlone) {
    Surface src(4, 1), dst(4, 1);
    const std::vector<uint8_t> px = {7, 3, 7, 5};
    load(src, px);
    src.setColourKey(7);
    // A background that occurs nowhere in the source shows which pixels the keyed blit skipped.
    dst.fill(nullptr, 1);
    ASSERT_TRUE(dst.blit(Rect{0, 0, 4, 1}, src, Rect{0, 0, 4, 1}, true));
    EXPECT_EQ(contents(dst), (std::vector<uint8_t>{1, 3, 1, 5}));
    // The same source with its key still set: the last argument alone decides whether the key is
    // honoured.
    ASSERT_TRUE(dst.blit(Rect{0, 0, 4, 1}, src, Rect{0, 0, 4, 1}, false));
    EXPECT_EQ(contents(dst), (std::vector<uint8_t>{7, 3, 7, 5}));
}

TEST(Surface, KeyedBlitWithoutAKeyCopiesEverything) {
    Surface src(3, 1), dst(3, 1);
    load(src, {0, 1, 2});
    dst.fill(nullptr, 9);
    // Keyed drawing is asked for, but the source still has the initial key of -1, so no pixel is
    // transparent, not even value 0.
    ASSERT_TRUE(dst.blit(Rect{0, 0, 3, 1}, src, Rect{0, 0, 3, 1}, true));
    EXPECT_EQ(contents(dst), (std::vector<uint8_t>{0, 1, 2}));
}

TEST(Surface, WritingThroughPixelsMakesThePlanStale) {
    Surface src(40, 4), dst(40, 4);
    std::vector<uint8_t> px(160, 5);
    load(src, px);
    src.setColourKey(5);
    dst.fill(nullptr, 1);
    // This first blit makes the surface work out and keep a plan of its opaque pixels. The rest of
    // the test checks that the plan is dropped when the pixels or the key change.
    dst.blit(Rect{0, 0, 40, 4}, src, Rect{0, 0, 40, 4}, true);  // all transparent: nothing
    EXPECT_EQ(contents(dst), std::vector<uint8_t>(160, 1));
    // Row 1, column 20. If the old plan were still used, this pixel would be taken for transparent
    // and the 1 would stay in dst.
    src.pixels()[src.pitch() + 20] = 8;
    dst.blit(Rect{0, 0, 40, 4}, src, Rect{0, 0, 40, 4}, true);
    EXPECT_EQ(dst.pixels()[dst.pitch() + 20], 8);
    // A new key is a new plan too.
    src.setColourKey(8);
    // Cleared again, since the 8 from the blit before would otherwise still be there. Under the
    // new key the 8 is skipped and the 5s, transparent until now, are drawn.
    dst.fill(nullptr, 1);
    dst.blit(Rect{0, 0, 40, 4}, src, Rect{0, 0, 40, 4}, true);
    EXPECT_EQ(dst.pixels()[dst.pitch() + 20], 1);
    EXPECT_EQ(dst.pixels()[0], 5);
}

TEST(Surface, DrawingOntoASurfaceMakesItsPlanStale) {
    // A canvas that is painted on by blits and fills and then drawn keyed itself.
    Surface canvas(40, 2), dot(4, 1), screen(40, 2);
    load(dot, {3, 3, 3, 3});
    canvas.fill(nullptr, 5);
    canvas.setColourKey(5);
    screen.fill(nullptr, 1);
    screen.blit(Rect{0, 0, 40, 2}, canvas, Rect{0, 0, 40, 2}, true);  // plan: all transparent
    EXPECT_EQ(contents(screen), std::vector<uint8_t>(80, 1));
    // The canvas is the destination here, so being drawn on must make its own plan stale, just as
    // writing through pixels() does. The dot covers columns 10 to 13 of row 0; column 12 is looked
    // at below.
    canvas.blit(Rect{10, 0, 14, 1}, dot, Rect{0, 0, 4, 1}, false);
    screen.blit(Rect{0, 0, 40, 2}, canvas, Rect{0, 0, 40, 2}, true);
    EXPECT_EQ(screen.pixels()[12], 3);
    const Rect r{30, 1, 32, 2};
    // fill is the third way to change pixels and must drop the plan as well. The rectangle covers
    // columns 30 and 31 of row 1.
    canvas.fill(&r, 8);
    screen.blit(Rect{0, 0, 40, 2}, canvas, Rect{0, 0, 40, 2}, true);
    EXPECT_EQ(screen.pixels()[screen.pitch() + 31], 8);
}

// The steps run in order on the same surfaces, so each one starts from the plan left by the step
// before. That is why a step which changes nothing expects 0 and one which changes something
// expects exactly 1.
TEST(Surface, ThePlanIsWorkedOutAgainOnlyAfterAChange) {
    Surface src(40, 4), dst(40, 4), dot(2, 1);
    src.fill(nullptr, 5);
    src.setColourKey(5);
    const Rect all{0, 0, 40, 4};
    const Rect spot{3, 1, 5, 2};
    const struct {
        const char* what;
        void (*act)(Surface& src, Surface& dot);
        unsigned extra;  // plans worked out for the next keyed blit
    } steps[] = {
        {"first keyed blit", [](Surface&, Surface&) {}, 1},
        {"nothing changed", [](Surface&, Surface&) {}, 0},
        {"pixels read",
         [](Surface& s, Surface&) { (void)static_cast<const Surface&>(s).pixels()[0]; }, 0},
        {"clipped",
         [](Surface& s, Surface&) {
             // The clip limits drawing onto src, not reading from it, so the plan stays good. It
             // also stays in force for the steps that follow.
             s.setClip(Rect{1, 1, 9, 3});
         },
         0},
        {"opaque blit from it",
         [](Surface& s, Surface& d) {
             // An opaque blit does not look at the key and so needs no plan. It leaves two pixels
             // of value 5 in the dot.
             d.blit(Rect{0, 0, 2, 1}, s, Rect{0, 0, 2, 1}, false);
         },
         0},
        {"written", [](Surface& s, Surface&) { s.pixels()[1] = 9; }, 1},
        {"drawn on",
         [](Surface& s, Surface& d) {
             // The dot's 5s land on pixels that are 5 already, inside the clip set above, and a
             // new plan is still expected: staleness follows from the drawing, not from comparing
             // the pixels.
             s.blit(Rect{4, 1, 6, 2}, d, Rect{0, 0, 2, 1}, false);
         },
         1},
        {"filled", [](Surface& s, Surface&) { s.fill(nullptr, 5); }, 1},
        {"new key", [](Surface& s, Surface&) { s.setColourKey(6); }, 1},
    };
    for (const auto& step : steps) {
        const unsigned before = src.planBuilds();
        step.act(src, dot);
        dst.blit(all, src, all, true);
        // A second keyed blit from only a part of the source: one plan has to serve every source
        // rectangle, or the count would go up by two.
        dst.blit(spot, src, spot, true);
        EXPECT_EQ(src.planBuilds() - before, step.extra) << step.what;
    }
}

TEST(Surface, StretchMapsTheWholeSourceThenClips) {
    // A 2x2 picture stretched to 6x6 and clipped to the right half: the right column only.
    Surface src(2, 2), dst(6, 6);
    load(src, {1, 2, 3, 4});
    // The clip hides half of the destination, but the scale still comes from all 6 columns: column
    // 3 samples 7 * 2 / 12 = 1, the right source column. Scaling to the visible 3 columns would
    // wrongly bring in 1 and 3.
    dst.setClip(Rect{3, 0, 6, 6});
    ASSERT_TRUE(dst.blit(Rect{0, 0, 6, 6}, src, Rect{0, 0, 2, 2}, false));
    const std::vector<uint8_t> expect = {
        0, 0, 0, 2, 2, 2,  //
        0, 0, 0, 2, 2, 2,  //
        0, 0, 0, 2, 2, 2,  //
        0, 0, 0, 4, 4, 4,  //
        0, 0, 0, 4, 4, 4,  //
        0, 0, 0, 4, 4, 4,
    };
    EXPECT_EQ(contents(dst), expect);
}

TEST(Surface, BlitOntoItselfReadsTheOldPixels) {
    Surface s(8, 1);
    load(s, {1, 2, 3, 4, 5, 6, 7, 8});
    // Source and destination overlap by four pixels. A simple copy from left to right would read
    // pixels it had just written and give 1, 2, 1, 2, 1, 2, 1, 2.
    ASSERT_TRUE(s.blit(Rect{2, 0, 8, 1}, s, Rect{0, 0, 6, 1}, false));
    EXPECT_EQ(contents(s), (std::vector<uint8_t>{1, 2, 1, 2, 3, 4, 5, 6}));
}

// The reference comparisons run with each span copy the processor offers.
class SurfaceCopies : public ::testing::TestWithParam<bool> {
protected:
    // The switch is global to the process, so the value allowAvx2 returns is kept and handed back
    // in TearDown; otherwise the choice would leak into later tests.
    void SetUp() override { before_ = platform::allowAvx2(GetParam()); }
    void TearDown() override { platform::allowAvx2(before_); }

private:
    bool before_ = true;
};

INSTANTIATE_TEST_SUITE_P(Surface, SurfaceCopies, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& each) {
                             return each.param ? "Avx2" : "Sse2";
                         });

// Keys at both ends of the byte and anywhere between.
uint8_t pickKey(int round, std::mt19937& rng) {
    // Drawn even when the round picks 0 or 255, so each call uses up one random number whatever
    // the round: round 7 gives 0, round 8 gives 255, round 9 gives this one.
    const uint8_t any = static_cast<uint8_t>(rng() % 256);
    return round % 7 == 0 ? 0 : round % 7 == 1 ? 255 : any;
}

// Random sizes, positions, clips and keys over every kind of picture (which between them
// take both kinds of plan: opaque spans and the select), same and different sizes.
TEST_P(SurfaceCopies, BlitMatchesTheReferenceLoop) {
    // The seed is fixed, so a failure comes back on the next run at the round and blit named in
    // its message.
    std::mt19937 rng(12345);
    const Picture kinds[] = {Picture::Solid, Picture::Disc, Picture::Scattered, Picture::Stripes,
                             Picture::Noise};
    int blits = 0;
    for (int round = 0; round < 1500; ++round) {
        // The kinds repeat every 5 rounds and the end keys of pickKey every 7, so within 35 rounds
        // every kind of picture meets both key 0 and key 255.
        const Picture kind = kinds[round % 5];
        const int sw = 1 + static_cast<int>(rng() % 90), sh = 1 + static_cast<int>(rng() % 60);
        const int dw = 1 + static_cast<int>(rng() % 120), dh = 1 + static_cast<int>(rng() % 80);
        const uint8_t key = pickKey(round, rng);
        const std::vector<uint8_t> spx = makePicture(kind, sw, sh, key, rng);
        std::vector<uint8_t> dpx(static_cast<size_t>(dw) * dh);
        for (auto& v : dpx) v = static_cast<uint8_t>(rng());
        Surface src(sw, sh), dst(dw, dh);
        load(src, spx);
        load(dst, dpx);
        src.setColourKey(key);
        // Several blits per source, so later ones run on the cached plan.
        for (int k = 0; k < 4; ++k) {
            // The clip starts up to two pixels outside the surface and may be empty or reach past
            // the far edge, so the cutting in setClip is exercised too.
            Rect clip{static_cast<int>(rng() % (dw + 1)) - 2,
                      static_cast<int>(rng() % (dh + 1)) - 2, 0, 0};
            clip.right = clip.left + static_cast<int>(rng() % (dw + 4));
            clip.bottom = clip.top + static_cast<int>(rng() % (dh + 4));
            if (rng() % 3 == 0) clip = Rect{0, 0, dw, dh};
            dst.setClip(clip);
            Rect s;
            s.left = static_cast<int>(rng() % sw);
            s.top = static_cast<int>(rng() % sh);
            // At least one pixel wide and never past the source, which blit would refuse: with sw
            // = 10 and left = 7, right falls between 8 and 10.
            s.right = s.left + 1 + static_cast<int>(rng() % (sw - s.left));
            s.bottom = s.top + 1 + static_cast<int>(rng() % (sh - s.top));
            int w = s.width(), h = s.height();
            if (rng() % 3 == 0) {  // stretched: shrink or grow up to 9 times
                w = 1 + static_cast<int>(rng() % (9 * s.width()));
                h = 1 + static_cast<int>(rng() % (9 * s.height()));
            }
            Rect d;
            // From wholly off the left to beyond the right edge: with w = 10 and dw = 50, left
            // runs from -10 to 59. Partly cut and entirely hidden blits both come up.
            d.left = static_cast<int>(rng() % (dw + 2 * w)) - w;
            d.top = static_cast<int>(rng() % (dh + 2 * h)) - h;
            d.right = d.left + w;
            d.bottom = d.top + h;
            const bool keyed = rng() % 4 != 0;
            // Takes the clip back from dst, already cut to the surface; the raw one could be
            // negative and make the reference loop write outside the vector. The reference picture
            // is not reset between blits, so it builds up just as dst does.
            referenceBlit(dpx, dw, dh, dst.clip(), d, spx, sw, s, keyed ? key : -1);
            ASSERT_TRUE(dst.blit(d, src, s, keyed));
            ++blits;
            // Compares the whole surface, so a stray write outside the rectangle or the clip fails
            // as well.
            ASSERT_EQ(contents(dst), dpx)
                << "round " << round << " blit " << k << " src " << sw << "x" << sh << " rect "
                << s.left << "," << s.top << "," << s.right << "," << s.bottom << " dst " << d.left
                << "," << d.top << "," << d.right << "," << d.bottom
                << (keyed ? " keyed" : " opaque");
        }
    }
    EXPECT_EQ(blits, 6000);
}

// Wide pictures, where the vector paths run many chunks a row.
TEST_P(SurfaceCopies, WideBlitsMatchTheReferenceLoop) {
    std::mt19937 rng(777);
    const Picture kinds[] = {Picture::Solid, Picture::Disc, Picture::Scattered, Picture::Stripes,
                             Picture::Noise};
    for (int round = 0; round < 60; ++round) {
        const Picture kind = kinds[round % 5];
        const int sw = 100 + static_cast<int>(rng() % 600), sh = 20 + static_cast<int>(rng() % 80);
        const uint8_t key = pickKey(round, rng);
        const std::vector<uint8_t> spx = makePicture(kind, sw, sh, key, rng);
        const int dw = 640, dh = 120;
        std::vector<uint8_t> dpx(static_cast<size_t>(dw) * dh);
        for (auto& v : dpx) v = static_cast<uint8_t>(rng());
        Surface src(sw, sh), dst(dw, dh);
        load(src, spx);
        load(dst, dpx);
        src.setColourKey(key);
        // x runs from -300 to 499 and y from -60 to 99 on a 640x120 destination, so rows are often
        // cut at either side and start in the middle of the source.
        const int x = static_cast<int>(rng() % 800) - 300, y = static_cast<int>(rng() % 160) - 60;
        const bool stretched = round % 3 == 0;
        const Rect s{0, 0, sw, sh};
        // Every third round is stretched to three times the width and twice the height; the others
        // are copied at their own size.
        const Rect d{x, y, x + (stretched ? sw * 3 : sw), y + (stretched ? sh * 2 : sh)};
        referenceBlit(dpx, dw, dh, dst.clip(), d, spx, sw, s, key);
        ASSERT_TRUE(dst.blit(d, src, s, true));
        ASSERT_EQ(contents(dst), dpx) << "round " << round;
    }
}

#include "platform/convert.h"

TEST(Convert, EveryPixelThroughThePalette) {
    uint32_t palette[256];
    // The low byte of an entry is 3 * i modulo 256, which differs for every index, so no wrong
    // index can pass for the right one. Only i = 255 carries past 24 bits, into a top byte that is
    // all ones already.
    for (int i = 0; i < 256; ++i) palette[i] = 0xFF000000u | static_cast<uint32_t>(i * 0x010203);
    // Besides a full frame, there are widths that are no multiple of a vector's length, a single
    // pixel and an empty frame.
    const int sizes[][2] = {{640, 480}, {1, 1}, {7, 3}, {17, 5}, {0, 0}};
    for (const auto& size : sizes) {
        Surface frame(size[0], size[1]);
        uint8_t* p = frame.pixels();
        for (int y = 0; y < size[1]; ++y)
            for (int x = 0; x < size[0]; ++x)
                p[y * frame.pitch() + x] = static_cast<uint8_t>(x * 31 + y * 7);
        // The output rows are three entries longer than the frame, so a conversion that confuses
        // width and pitch is noticed.
        const int outPitch = size[0] + 3;
        // The extra entry keeps the vector from being empty for the 0x0 frame. The filler marks
        // entries the conversion must not write.
        std::vector<uint32_t> out(static_cast<size_t>(outPitch) * size[1] + 1, 0xDEADBEEF);
        platform::convertFrame(frame, palette, out.data(), outPitch);
        for (int y = 0; y < size[1]; ++y) {
            for (int x = 0; x < size[0]; ++x)
                ASSERT_EQ(out[y * outPitch + x], palette[static_cast<uint8_t>(x * 31 + y * 7)])
                    << x << "," << y;
            for (int x = size[0]; x < outPitch; ++x)
                ASSERT_EQ(out[y * outPitch + x], 0xDEADBEEF);  // pitch gap untouched
        }
    }
}
