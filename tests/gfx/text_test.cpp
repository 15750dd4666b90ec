// BitmapFont, NumberDisplay and the two wipes: the layouts of the Part's examples.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gfx/bitmap_font.h"
#include "gfx/number_display.h"
#include "gfx/wipes.h"
#include "tests/support/fixture_resources.h"

using platform::Rect;

namespace {

// Frame colours start at 100 and the longest strip here has 38 frames, so they end at 137 and
// cannot collide with the key, with the 0 of an untouched target or with the 7 used as a wipe
// background.
const uint8_t Key = 254;

// Rows are stepped by pitch and not by width, since a surface's row may be longer than its visible
// part.
uint8_t at(const Surface& s, int x, int y) {
    return s.pixels()[static_cast<size_t>(y) * s.pitch() + x];
}

// A strip of n frames of w x h, frame f coloured 100 + f, with the key in the top-left
// pixel of every frame, so a drawn frame can be told by its colour.
std::vector<uint8_t> strip(int w, int h, int n) {
    // Frames are stacked downwards in one column: pixel (x, y) of frame f lies in row f * h + y,
    // so frame 2 of an 18-row strip starts at row 36.
    std::vector<uint8_t> px(static_cast<size_t>(w) * h * n);
    for (int f = 0; f < n; ++f)
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                px[static_cast<size_t>(f * h + y) * w + x] =
                    (x == 0 && y == 0) ? Key : static_cast<uint8_t>(100 + f);
    return px;
}

// The frame drawn at a cell (read at its centre), or -1 when nothing is there.
int frameAt(const Surface& s, int x, int y, int w, int h) {
    // The centre is clear of the key pixel in the top-left corner. A 0 there means nothing was
    // drawn, so this works only on a target still at 0: a pixel of 111 gives frame 11.
    const int v = at(s, x + w / 2, y + h / 2);
    return v == 0 ? -1 : v - 100;
}

}  // namespace

class TextTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The tests hand BitmapFont no id, so the strip must be registered under the one the font
        // looks up itself. Its 38 frames are 26 letters, 10 digits, '-' and '.'.
        res.addBitmap(106, 11, 18 * 38, strip(11, 18, 38));
        // Digits sit at their own value and the point is the last frame, 11.
        res.addBitmap(104, 14, 22 * 12, strip(14, 22, 12));
    }
    FixtureResources res;
};

TEST_F(TextTest, FontLayout) {
    Surface target(640, 100);
    BitmapFont font;
    EXPECT_EQ(font.drawText(100, 50, "A B"), 100);  // no target: x unchanged
    font.setTarget(&target);
    // A blank takes a full cell as well: three characters of 11 pixels move x from 100 to 133.
    EXPECT_EQ(font.drawText(100, 50, "A B"), 133);
    EXPECT_EQ(frameAt(target, 100, 50, 11, 18), 0);
    EXPECT_EQ(frameAt(target, 111, 50, 11, 18), -1);
    EXPECT_EQ(frameAt(target, 122, 50, 11, 18), 1);
    EXPECT_EQ(at(target, 100, 50), 0);  // the key pixel stays transparent
    EXPECT_EQ(at(target, 101, 50), 100);
}

TEST_F(TextTest, FontCharacters) {
    // Both cases of a letter share a frame, and digits follow the letters, so '5' is 26 + 5 = 31.
    // A -1 stands for a character that draws nothing but still takes up its cell, as '_' and '!'
    // do.
    const struct {
        const char* text;
        std::vector<int> frames;
    } cases[] = {
        {"az", {0, 25}},  {"AZ", {0, 25}},          {"09", {26, 35}}, {"-.", {36, 37}},
        {"_!", {-1, -1}}, {"Hi 5", {7, 8, -1, 31}}, {"", {}},
    };
    for (const auto& c : cases) {
        Surface target(200, 30);
        BitmapFont font;
        font.setTarget(&target);
        // "Hi 5" ends at 3 + 4 * 11 = 47, and the empty string leaves x at 3.
        EXPECT_EQ(font.drawText(3, 4, c.text), 3 + 11 * static_cast<int>(c.frames.size()))
            << c.text;
        for (size_t i = 0; i < c.frames.size(); ++i)
            EXPECT_EQ(frameAt(target, 3 + 11 * static_cast<int>(i), 4, 11, 18), c.frames[i])
                << c.text << " " << i;
    }
}

TEST_F(TextTest, NumberLayouts) {
    // Only the lowest `positions` digits are drawn: 567 in two places shows 67, and 4294967295 in
    // three shows 295. With leading zeros off, unused places stay empty but still advance x, and a
    // value of 0 keeps its last digit.
    const struct {
        unsigned value;
        int positions, leadingZeros;
        std::vector<int> frames;  // per place, -1 empty
    } cases[] = {
        {7, 3, 1, {0, 0, 7}},
        {7, 3, 0, {-1, -1, 7}},
        {567, 2, 1, {6, 7}},
        {567, 2, 0, {6, 7}},
        {0, 1, 1, {0}},
        {0, 1, 0, {0}},
        {1000, 4, 1, {1, 0, 0, 0}},
        {42, 5, 0, {-1, -1, -1, 4, 2}},
        {4294967295u, 3, 1, {2, 9, 5}},
    };
    for (const auto& c : cases) {
        Surface target(200, 40);
        NumberDisplay numbers(104);
        EXPECT_EQ(numbers.getDigitWidth(), 14);
        EXPECT_EQ(numbers.drawNumber(10, 5, c.value, c.positions), 10);  // no target
        numbers.setTarget(&target);
        numbers.setLeadingZeros(c.leadingZeros);
        EXPECT_EQ(numbers.drawNumber(10, 5, c.value, c.positions), 10 + 14 * c.positions)
            << c.value;
        for (int i = 0; i < c.positions; ++i)
            EXPECT_EQ(frameAt(target, 10 + 14 * i, 5, 14, 22), c.frames[i])
                << c.value << " place " << i;
        // The cell after the last place must stay empty, which catches a digit drawn too many.
        EXPECT_EQ(frameAt(target, 10 + 14 * c.positions, 5, 14, 22), -1);
    }
}

TEST_F(TextTest, NumberPoint) {
    Surface target(100, 40);
    NumberDisplay numbers(104);
    EXPECT_EQ(numbers.drawPoint(20, 3), 20);
    numbers.setTarget(&target);
    // The point is as wide as a digit, so it moves x by 14 too.
    EXPECT_EQ(numbers.drawPoint(20, 3), 34);
    EXPECT_EQ(frameAt(target, 20, 3, 14, 22), 11);
    // The ranking scene's 12.5: whole part, point, tenths.
    int x = numbers.drawNumber(40, 3, 12, 2);
    // Each call returns where the next one starts: two digits from 40 end at 68, the point ends at
    // 82 and the tenths end at 96.
    x = numbers.drawPoint(x, 3);
    x = numbers.drawNumber(x, 3, 5, 1);
    EXPECT_EQ(x, 40 + 4 * 14);
    EXPECT_EQ(frameAt(target, 68, 3, 14, 22), 11);
    EXPECT_EQ(frameAt(target, 82, 3, 14, 22), 5);
}

TEST_F(TextTest, MissingDigitStripDrawsNothing) {
    Surface target(100, 40);
    // No bitmap is registered under 9999, so the digit width is 0 and x comes back unchanged even
    // though a target is set.
    NumberDisplay numbers(9999);
    numbers.setTarget(&target);
    EXPECT_EQ(numbers.getDigitWidth(), 0);
    EXPECT_EQ(numbers.drawNumber(10, 5, 123, 3), 10);
    EXPECT_EQ(numbers.drawPoint(10, 5), 10);
}

namespace {
// Columns of row `y` that are black (0) on a surface that was filled with 7.
std::string blackColumns(const Surface& s, int y) {
    // One character per column, so a failed comparison prints as a picture of the row.
    std::string out;
    for (int x = 0; x < s.width(); ++x) out += at(s, x, y) == 0 ? '#' : '.';
    return out;
}
}  // namespace

TEST(Wipes, BlindsStripes) {
    // The surface is split into cells 40 pixels wide. The stripe is 40 * percent / 100 truncated,
    // and its offset is (40 - width) / 2 truncated: 3 percent gives 1.2, so width 1 at offset 19.
    // Negative percentages draw nothing.
    const struct {
        int percent, width, offset;
    } cases[] = {{50, 20, 10}, {1, 0, 20},  {2, 0, 20}, {3, 1, 19},
                 {25, 10, 15}, {99, 39, 0}, {0, 0, 20}, {-5, 0, 20}};
    for (const auto& c : cases) {
        Surface s(640, 480);
        s.fill(nullptr, 7);
        EXPECT_TRUE(blindsWipe(&s, c.percent));
        std::string expect;
        for (int x = 0; x < 640; ++x) {
            const int inCell = x % 40;
            expect += inCell >= c.offset && inCell < c.offset + c.width ? '#' : '.';
        }
        EXPECT_EQ(blackColumns(s, 0), expect) << c.percent;
        // The last row must match the first, as the stripes run the full height.
        EXPECT_EQ(blackColumns(s, 479), expect) << c.percent;
    }
    // The same 50 percent case in plain coordinates: columns 10 to 29 of the first cell, and 610
    // to 629 of the last one, which starts at 600.
    Surface s(640, 480);
    s.fill(nullptr, 7);
    EXPECT_TRUE(blindsWipe(&s, 50));
    EXPECT_EQ(at(s, 9, 200), 7);
    EXPECT_EQ(at(s, 10, 200), 0);
    EXPECT_EQ(at(s, 29, 200), 0);
    EXPECT_EQ(at(s, 30, 200), 7);
    EXPECT_EQ(at(s, 610, 100), 0);
    EXPECT_EQ(at(s, 629, 100), 0);
    EXPECT_EQ(at(s, 630, 100), 7);
}

TEST(Wipes, BlindsFullAndNarrow) {
    Surface s(640, 480);
    s.fill(nullptr, 7);
    EXPECT_TRUE(blindsWipe(&s, 100));
    EXPECT_EQ(blackColumns(s, 240), std::string(640, '#'));
    EXPECT_TRUE(blindsWipe(&s, 150));  // clamped to 100
    Surface narrow(39, 10);
    narrow.fill(nullptr, 7);
    EXPECT_TRUE(blindsWipe(&narrow, 50));  // no whole cell: nothing
    EXPECT_EQ(blackColumns(narrow, 5), std::string(39, '.'));
    // A wipe that draws nothing still returns true, as the narrow surface shows; a null surface
    // returns false.
    EXPECT_FALSE(blindsWipe(nullptr, 50));
}

TEST(Wipes, BandWipe) {
    // c = (percent x 0.01f) x height x 0.5f in extended precision: 0.01f is a little under
    // a hundredth, so 10 percent of 480 rows is 23.99999... and truncates to 23.
    const struct {
        // `rows` is the height of each of the two bands. At 50 percent the product falls just
        // short of 120 and truncates to 119; at 99 it is 237.6, so 237.
        int percent, rows;
    } cases[] = {{0, 0}, {10, 23}, {50, 119}, {99, 237}, {1, 2}, {-3, 0}};
    for (const auto& c : cases) {
        Surface s(640, 480);
        s.fill(nullptr, 7);
        EXPECT_TRUE(bandWipe(&s, c.percent));
        for (int y = 0; y < 480; ++y) {
            // At 10 percent, rows 0 to 22 and 457 to 479 are black.
            const bool black = y < c.rows || y >= 480 - c.rows;
            // ASSERT ends the test at the first wrong row; EXPECT would report hundreds of them.
            ASSERT_EQ(at(s, 320, y), black ? 0 : 7) << c.percent << " row " << y;
            ASSERT_EQ(at(s, 0, y), black ? 0 : 7);
            ASSERT_EQ(at(s, 639, y), black ? 0 : 7);
        }
    }
    Surface s(640, 480);
    s.fill(nullptr, 7);
    // The truncated product would be 239 here and leave rows 239 and 240 uncovered, yet a full
    // wipe has to blacken every row.
    EXPECT_TRUE(bandWipe(&s, 100));
    for (int y = 0; y < 480; ++y) ASSERT_EQ(blackColumns(s, y), std::string(640, '#'));
    EXPECT_FALSE(bandWipe(nullptr, 100));
}

TEST(Wipes, FillsRespectTheClip) {
    Surface s(640, 480);
    s.fill(nullptr, 7);
    // Column 319 is the last inside the clip and 320 the first outside it, so the full wipe must
    // stop between them.
    s.setClip(Rect{0, 0, 320, 480});
    EXPECT_TRUE(bandWipe(&s, 100));
    EXPECT_EQ(at(s, 319, 10), 0);
    EXPECT_EQ(at(s, 320, 10), 7);
}
