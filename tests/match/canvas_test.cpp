#include <gtest/gtest.h>

#include <cstring>

#include "tests/match/world_fixture.h"
#include "tests/support/fixture_resources.h"

namespace {

// The palette indices of pink, blue, orange and green paint.
const int PaintIndices[4] = {192, 23, 203, 65};

TEST(Canvas, PaintersReadTheirColourFromTheDot) {
    World w;
    for (int i = 0; i < 4; ++i) EXPECT_EQ(w.p(i).colourIndex(), PaintIndices[i]) << "painter " << i;
}

TEST(Canvas, FreshCanvasHoldsNoPaint) {
    World w;
    ASSERT_NE(w.canvas.surface(), nullptr);
    EXPECT_EQ(w.canvas.surface()->width(), 640);
    EXPECT_EQ(w.canvas.surface()->height(), 448);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(w.countOnCanvas(PaintIndices[i], 0, 0, 640, 448), 0) << "painter " << i;
}

TEST(Canvas, ResetWipesTheLastRoundsPaint) {
    World w;
    Surface* const surface = w.canvas.surface();
    w.p(0).paint();
    w.p(1).sprayDot();
    ASSERT_GT(w.countOnCanvas(192, 0, 0, 640, 448), 0);
    w.canvas.reset();
    EXPECT_EQ(w.countOnCanvas(192, 0, 0, 640, 448), 0);
    // The same surface as before (a saved match keeps the canvas's pixels, not a new
    // surface), every pixel as a canvas fresh from the bitmap has it.
    EXPECT_EQ(w.canvas.surface(), surface);
    Canvas fresh(&w.game.app());
    fresh.reset();
    EXPECT_EQ(countDifferent(*w.canvas.surface(), *fresh.surface()), 0);
    EXPECT_EQ(w.canvas.hasClipper(), fresh.hasClipper());
}

TEST(Canvas, NothingBeforeTheFirstReset) {
    World w;
    Canvas fresh(&w.game.app());
    EXPECT_EQ(fresh.surface(), nullptr);
    auto target = blankTarget(640, 480, 7);
    fresh.draw(0, 0, target.get());
    EXPECT_EQ(countDifferent(*target, *blankTarget(640, 480, 7)), 0);
}

TEST(Canvas, DrawsOpaqueAtItsPlace) {
    World w;
    auto target = blankTarget(640, 480, 7);
    w.canvas.draw(0, 0, target.get());
    const Surface& c = *w.canvas.surface();
    EXPECT_EQ(0, std::memcmp(target->pixels(), c.pixels(), 640));  // row 0
    EXPECT_EQ(0, std::memcmp(target->pixels() + 447 * target->pitch(), c.pixels() + 447 * c.pitch(),
                             640));
    EXPECT_EQ(target->pixels()[448 * target->pitch()], 7);  // the status bar's rows stay free
}

// Square stamps (every pixel painted but the key corner) show exactly where the clip cuts.
std::vector<uint8_t> squareStamp(int size, uint8_t index) {
    std::vector<uint8_t> pixels(static_cast<size_t>(size) * size, index);
    pixels[0] = 255;
    return pixels;
}

void installSquareStamps(FixtureResources& fx) {
    fx.addBitmap(110, 32, 32, squareStamp(32, 192));
    fx.addBitmap(246, 44, 44, squareStamp(44, 192));
}

// The painter pinned at each edge and corner: its dot reaches the clip edge on the
// pinned sides (the move bounds allow for the tip 14 below the centre) and neither the
// dot nor the big dot reaches the five pixels beyond.
struct EdgeCase {
    const char* name;
    int x, y;  // top-left asked for, clamped to the move bounds
    bool left, right, top, bottom;
};

TEST(Canvas, StampsAtTheEdgesStayInsideTheClip) {
    const EdgeCase cases[] = {
        {"left", -50, 200, true, false, false, false},
        {"right", 900, 200, false, true, false, false},
        {"top", 300, -50, false, false, true, false},
        {"bottom", 300, 900, false, false, false, true},
        {"top left", -50, -50, true, false, true, false},
        {"bottom right", 900, 900, false, true, false, true},
    };
    for (const EdgeCase& c : cases) {
        FixtureResources fx;
        installSquareStamps(fx);
        World w;
        Painter& p = w.p(0);
        w.place(0, c.x, c.y, 0);
        p.clampToCanvas();
        p.paint();
        if (c.left) {
            EXPECT_GT(w.countOnCanvas(192, 5, 0, 6, 448), 0) << c.name;
        }
        if (c.right) {
            EXPECT_GT(w.countOnCanvas(192, 634, 0, 635, 448), 0) << c.name;
        }
        if (c.top) {
            EXPECT_GT(w.countOnCanvas(192, 0, 5, 640, 6), 0) << c.name;
        }
        if (c.bottom) {
            EXPECT_GT(w.countOnCanvas(192, 0, 442, 640, 443), 0) << c.name;
        }
        p.setCondition(ConditionBigBrush);
        p.paint();
        EXPECT_EQ(w.countOutsideClip(192), 0) << c.name;
    }
}

TEST(Canvas, RealPaintStaysInsideTheClip) {
    World w;
    for (int x = -20; x < 660; x += 9) {
        for (int y : {-30, 460}) {
            w.place(0, x, y, 0);
            w.p(0).clampToCanvas();
            w.p(0).paint();
        }
    }
    EXPECT_GT(w.countOnCanvas(192, 0, 0, 640, 448), 0);
    EXPECT_EQ(w.countOutsideClip(192), 0);
}

TEST(Canvas, FrameIsNeverPainted) {
    World w;
    Surface& s = *w.canvas.surface();
    std::vector<uint8_t> before(s.pixels(), s.pixels() + s.pitch() * s.height());
    // Splashes over every corner, dots sprayed all over, stamps along every edge.
    const int corners[4][2] = {{1, 1}, {595, 1}, {1, 403}, {595, 403}};
    for (auto& c : corners) {
        w.putItem(ItemRocket, c[0], c[1]);
        w.p(1).applyItem();
    }
    w.putItem(ItemRockets, 300, 200);
    w.p(2).applyItem();
    for (int f = 0; f < 56; ++f) w.p(2).updateEffect();
    for (int x = -20; x < 660; x += 7) {
        w.place(3, x, -20, 0);
        w.p(3).clampToCanvas();
        w.p(3).paint();
        w.place(3, x, 460, 0);
        w.p(3).clampToCanvas();
        w.p(3).paint();
    }
    int changed = 0;
    for (int x = 0; x < 640; ++x) {
        changed += s.pixels()[x] != before[x];
        changed += s.pixels()[447 * s.pitch() + x] != before[447 * s.pitch() + x];
    }
    for (int y = 0; y < 448; ++y) {
        changed += s.pixels()[y * s.pitch()] != before[y * s.pitch()];
        changed += s.pixels()[y * s.pitch() + 639] != before[y * s.pitch() + 639];
    }
    EXPECT_EQ(changed, 0);
    for (int index : PaintIndices) EXPECT_EQ(w.countOutsideClip(index), 0) << index;
}

TEST(Canvas, NoDisplayMeansNoClipper) {
    FixtureResources fx;
    installSquareStamps(fx);
    World w;
    // The display goes for the reset, and comes back.
    Display& display = w.game.app().display();
    display.releaseDisplay();
    w.canvas.reset();
    ASSERT_TRUE(display.create(w.game.app().loop().window));
    EXPECT_FALSE(w.canvas.hasClipper());
    // Without the clip the stamp at the left wall lands in the fifth column from the edge.
    w.place(0, 1, 200, 0);
    w.p(0).paint();
    EXPECT_GT(w.countOnCanvas(192, 4, 0, 5, 448), 0);
    w.canvas.reset();
    EXPECT_TRUE(w.canvas.hasClipper());
    w.p(0).paint();
    EXPECT_EQ(w.countOnCanvas(192, 4, 0, 5, 448), 0);
}

}  // namespace
