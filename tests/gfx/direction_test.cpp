// The direction arithmetic and rounding, with their edge cases.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "gfx/direction.h"
#include "gfx/random_source.h"

namespace {
// Pins, through rows of arguments and expected results, directions that count 256 steps to a turn,
// with 0 to the right, 64 up and 192 down the screen, and -1 for no direction. The sine and cosine
// tables are shared state: buildDirectionTables fills them, so the tests that read them call it
// first. The later tests pin the random generator, whose numbers depend on the seed and on how
// many were drawn before. In a row for a one-argument function the second number is an unused 0.
struct Case2 {
    int a, b, expect;
};
struct Case3 {
    int a, b, c, expect;
};
}  // namespace

TEST(Direction, RoundToIntIsHalfAwayFromZero) {
    // Halves go outwards on both sides: floor(v + 0.5) would pass 2.5 but turn -2.5 into -2.
    const struct {
        double v;
        int expect;
    } cases[] = {{10.5, 11}, {-10.5, -11}, {0.0, 0},   {0.49, 0}, {-0.49, 0},
                 {2.5, 3},   {-2.5, -3},   {1.999, 2}, {-7.2, -7}};
    for (const auto& c : cases) EXPECT_EQ(roundToInt(c.v), c.expect) << c.v;
}

TEST(Direction, TablesHoldFiveDecimals) {
    buildDirectionTables();
    EXPECT_FLOAT_EQ(sin256[0], 0.0f);
    EXPECT_FLOAT_EQ(cos256[0], 1.0f);
    EXPECT_FLOAT_EQ(sin256[64], 1.0f);
    EXPECT_FLOAT_EQ(cos256[128], -1.0f);
    EXPECT_FLOAT_EQ(sin256[192], -1.0f);
    EXPECT_FLOAT_EQ(cos256[64], 0.0f);  // 6e-17 rounds to 0 at five places
    // The exact value 0.7071068 is about 0.000003 away, more than this comparison allows, so an
    // unrounded table would fail here.
    EXPECT_FLOAT_EQ(sin256[32], 0.70711f);
    EXPECT_FLOAT_EQ(sin256[1], 0.02454f);
    for (int i = 0; i < 256; ++i) {
        const double s = std::sin(i * 2 * 3.14159265358979323846 / 256);
        // Rounding to five places moves a value by at most 0.000005; the 1e-7 leaves room for
        // storing it as a float.
        EXPECT_NEAR(sin256[i], s, 0.000005 + 1e-7) << i;
    }
}

TEST(Direction, SinAndCosOfNoDirectionAreZero) {
    buildDirectionTables();
    EXPECT_EQ(sinOf(-1), 0.0f);
    EXPECT_EQ(cosOf(-1), 0.0f);
    EXPECT_EQ(cosOf(256), cos256[0]);
    EXPECT_EQ(sinOf(64 + 512), 1.0f);
}

TEST(Direction, WrapAddSubMirror) {
    // C++'s % keeps the sign, so a negative remainder still needs 256 added: -257 leaves -1, which
    // gives 255.
    const Case2 wrap[] = {{-10, 0, 246}, {-1, 0, 255}, {256, 0, 0},   {300, 0, 44},
                          {0, 0, 0},     {-256, 0, 0}, {-257, 0, 255}};
    for (const auto& c : wrap) EXPECT_EQ(wrapDirection(c.a), c.expect) << c.a;
    // A negative sum keeps its sign, unlike in wrapDirection: 100 - 400 = -300 leaves -44.
    const Case2 add[] = {{10, -20, -10}, {250, 10, 4},     {-1, 5, -1},
                         {0, 0, 0},      {100, -400, -44}, {128, 128, 0}};
    for (const auto& c : add) EXPECT_EQ(addDirection(c.a, c.b), c.expect) << c.a << "+" << c.b;
    // A negative difference gains one turn and no more: 10 - 20 becomes 246, but 10 - 300 = -290
    // becomes -34.
    const Case2 sub[] = {{10, 20, 246}, {4, 10, 250}, {-1, 5, -1}, {0, 0, 0}, {10, 300, -34}};
    for (const auto& c : sub) EXPECT_EQ(subDirection(c.a, c.b), c.expect) << c.a << "-" << c.b;
    // Left and right swap as 128 - d, wrapped: 192 gives -64 and so 192 again.
    const Case2 mx[] = {{0, 0, 128}, {32, 0, 96},   {64, 0, 64},
                        {128, 0, 0}, {192, 0, 192}, {-1, 0, -1}};
    for (const auto& c : mx) EXPECT_EQ(mirrorDirectionX(c.a), c.expect) << c.a;
    const Case2 my[] = {{64, 0, 192}, {0, 0, 0}, {32, 0, 224}, {192, 0, 64}, {-1, 0, -1}};
    for (const auto& c : my) EXPECT_EQ(mirrorDirectionY(c.a), c.expect) << c.a;
}

TEST(Direction, TurnToward) {
    // The columns are current direction, target, step and result. The shorter way round decides
    // the sign of the step.
    const Case3 cases[] = {
        {10, 200, 4, 6},   // down 66, up 190: towards lower directions
        {0, 128, 4, 252},  // exactly opposite: lower
        {250, 2, 4, 254},  // up 8
        {5, 5, 4, 5},      // already there
        {10, 12, 4, 14},   // passes the target: not clamped
        {-1, 10, 4, -1},   // no direction stays none
    };
    for (const auto& c : cases)
        EXPECT_EQ(turnToward(c.a, c.b, c.c), c.expect) << c.a << "->" << c.b;
}

TEST(Direction, DirectionTo) {
    // Screen y grows downwards, so a target at y = -10 lies up, at 64. Equal points give 0, not
    // -1.
    const struct {
        int x1, y1, x2, y2, expect;
    } cases[] = {
        {0, 0, 10, 0, 0},    {0, 0, 0, -10, 64}, {0, 0, 0, 10, 192},
        {0, 0, -10, 0, 128}, {5, 5, 5, 5, 0},    {0, 0, 10, -10, 32},
        {0, 0, 10, 10, 224}, {0, 0, 1000, 1, 0},  // just below 0 rounds up to 0 (256 wraps)
    };
    for (const auto& c : cases)
        EXPECT_EQ(directionTo(c.x1, c.y1, c.x2, c.y2), c.expect)
            << c.x1 << "," << c.y1 << " " << c.x2 << "," << c.y2;
}

TEST(Direction, DirectionToFrame32) {
    // Each frame spans 8 directions centred on its own: (d + 4) / 8, modulo 32, takes 252 to 32
    // and so to 0. That sum would also make -1 frame 0, so -1 needs its own case.
    const Case2 cases[] = {{252, 0, 0}, {4, 0, 1},    {3, 0, 0},  {0, 0, 0},
                           {-1, 0, -1}, {128, 0, 16}, {12, 0, 2}, {255, 0, 0}};
    for (const auto& c : cases) EXPECT_EQ(directionToFrame32(c.a), c.expect) << c.a;
}

TEST(Direction, DistanceBetween) {
    EXPECT_DOUBLE_EQ(distanceBetween(0, 0, 3, 4), 5.0);
    EXPECT_DOUBLE_EQ(distanceBetween(3, 4, 0, 0), 5.0);
    EXPECT_DOUBLE_EQ(distanceBetween(-3, -4, 0, 0), 5.0);
    EXPECT_DOUBLE_EQ(distanceBetween(7, 7, 7, 7), 0.0);
    EXPECT_DOUBLE_EQ(distanceBetween(0, 0, 640, 480), 800.0);
}

TEST(Random, BelowZeroOrNegativeIsZero) {
    RandomSource random;
    // A remainder by 0 is undefined in C++, so this limit must be caught before the division.
    EXPECT_EQ(random.below(0), 0);
    EXPECT_EQ(random.below(-5), 0);
    EXPECT_EQ(random.below(1), 0);
}

// The first numbers after a seed, as the GNU C library's srand/rand give them: the game's
// own generator must keep to this sequence, or every recorded run plays differently.
TEST(Random, SeedsGiveThePinnedSequence) {
    const struct {
        unsigned seed;
        int32_t first[6];
    } cases[] = {
        {1, {1804289383, 846930886, 1681692777, 1714636915, 1957747793, 424238335}},
        {0, {1804289383, 846930886, 1681692777, 1714636915, 1957747793, 424238335}},  // 0 is 1
        {42, {71876166, 708592740, 1483128881, 907283241, 442951012, 537146758}},
        // Seeds at and above 2^31 start the state from a negative word.
        {2147483648u, {1336741213, 1210407648, 1447044896, 337392383, 82502902, 538660432}},
        {4294967295u, {254925627, 1205188300, 366127624, 1401405153, 76053476, 1604170158}},
    };
    for (const auto& c : cases) {
        RandomSource source(c.seed);
        for (int32_t expected : c.first) EXPECT_EQ(source.next(), expected) << "seed " << c.seed;
        // Seeding again starts the same sequence over, whatever was drawn before.
        source.seed(c.seed);
        EXPECT_EQ(source.next(), c.first[0]) << "seed " << c.seed;
    }
}

TEST(Random, RandomBelowTakesTheRemainder) {
    RandomSource random(42);
    // These are the pinned numbers for seed 42 modulo 1000: 71876166 gives 166, 708592740 gives
    // 740.
    const int expected[20] = {166, 740, 881, 241, 12,  758, 21,  940, 535, 743,
                              874, 143, 717, 504, 696, 762, 892, 448, 698, 259};
    for (int v : expected) EXPECT_EQ(random.below(1000), v);
    for (int i = 0; i < 1000; ++i) {
        const int v = random.below(7);
        EXPECT_GE(v, 0);
        EXPECT_LT(v, 7);
    }
}
