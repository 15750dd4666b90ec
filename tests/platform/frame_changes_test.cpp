// What a present redraws: the tiles whose pixels changed since the last present, everything
// after a new palette, size or redraw request; and the picture drawn from only those parts
// the same, pixel for pixel, as the picture drawn whole.
#include "platform/frame_changes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

#include "platform/convert.h"
#include "platform/scaler.h"

using platform::FrameChanges;
using platform::FrameScaler;
using platform::Rect;
using platform::ScaleMode;
using platform::Surface;

namespace {

const int T = FrameChanges::Tile;

struct Palette {
    uint32_t entries[256];
    explicit Palette(uint32_t seed = 1) {
        for (int i = 0; i < 256; ++i)
            entries[i] =
                0xFF000000u | ((static_cast<uint32_t>(i) * 2654435761u + seed) & 0xFFFFFFu);
    }
};

void paint(Surface& s, uint32_t seed) {
    std::mt19937 random(seed);
    for (int y = 0; y < s.height(); ++y)
        for (int x = 0; x < s.width(); ++x)
            s.pixels()[y * s.pitch() + x] = static_cast<uint8_t>(random());
}

// Which pixels the rectangles cover, as a mask of the frame; fails on any overlap.
std::vector<int> coverage(const std::vector<Rect>& rects, int width, int height) {
    std::vector<int> mask(static_cast<size_t>(width) * height, 0);
    for (const Rect& r : rects) {
        EXPECT_FALSE(r.empty());
        EXPECT_TRUE(r.left >= 0 && r.top >= 0 && r.right <= width && r.bottom <= height);
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x) ++mask[static_cast<size_t>(y) * width + x];
    }
    for (int m : mask) EXPECT_LE(m, 1) << "rectangles overlap";
    return mask;
}

bool isWhole(const std::vector<Rect>& rects, int width, int height) {
    return rects.size() == 1 && rects[0].left == 0 && rects[0].top == 0 &&
           rects[0].right == width && rects[0].bottom == height;
}

// A 40x24 frame: two whole tiles and one 8 wide across, one whole row of tiles and one 8 high.
struct ChangeCase {
    const char* what;
    int x, y;
    Rect tile;
};

TEST(FrameChanges, ReportsTheTileOfAChangedPixelAtEachEdge) {
    const ChangeCase cases[] = {
        {"top-left corner of a tile", 16, 0, {16, 0, 32, 16}},
        {"top-right corner", 31, 0, {16, 0, 32, 16}},
        {"bottom-left corner", 16, 15, {16, 0, 32, 16}},
        {"bottom-right corner", 31, 15, {16, 0, 32, 16}},
        {"left edge, halfway down", 16, 7, {16, 0, 32, 16}},
        {"right edge, halfway down", 31, 8, {16, 0, 32, 16}},
        {"top edge of the second row", 5, 16, {0, 16, 16, 24}},
        {"the frame's last pixel, in a cut tile", 39, 23, {32, 16, 40, 24}},
        {"the first pixel of the cut column", 32, 3, {32, 0, 40, 16}},
        {"the frame's first pixel", 0, 0, {0, 0, 16, 16}},
    };
    const Palette palette;
    for (const ChangeCase& c : cases) {
        SCOPED_TRACE(c.what);
        Surface frame(40, 24);
        paint(frame, 3);
        FrameChanges changes;
        ASSERT_TRUE(isWhole(changes.compare(frame, palette.entries), 40, 24))
            << "the first present is whole";
        EXPECT_TRUE(changes.wasWhole());
        EXPECT_TRUE(changes.compare(frame, palette.entries).empty()) << "nothing changed";
        EXPECT_FALSE(changes.wasWhole());
        frame.pixels()[c.y * frame.pitch() + c.x] ^= 0x5A;
        const std::vector<Rect> got = changes.compare(frame, palette.entries);
        ASSERT_EQ(got.size(), 1u);
        EXPECT_EQ(got[0].left, c.tile.left);
        EXPECT_EQ(got[0].top, c.tile.top);
        EXPECT_EQ(got[0].right, c.tile.right);
        EXPECT_EQ(got[0].bottom, c.tile.bottom);
        // The changed pixel is the last presented one now.
        EXPECT_TRUE(changes.compare(frame, palette.entries).empty());
    }
}

TEST(FrameChanges, EverythingAfterANewPaletteSizeOrRedraw) {
    Surface frame(64, 48);
    paint(frame, 4);
    Palette palette;
    FrameChanges changes;
    changes.compare(frame, palette.entries);
    ASSERT_TRUE(changes.compare(frame, palette.entries).empty());

    // One entry, even one no pixel uses: a fade changes every entry, and which ones are used
    // is not worth finding out.
    palette.entries[200] ^= 1;
    EXPECT_TRUE(isWhole(changes.compare(frame, palette.entries), 64, 48));
    EXPECT_TRUE(changes.wasWhole());
    EXPECT_TRUE(changes.compare(frame, palette.entries).empty());

    changes.redrawAll();
    EXPECT_TRUE(isWhole(changes.compare(frame, palette.entries), 64, 48));
    EXPECT_TRUE(changes.compare(frame, palette.entries).empty());

    // Another size, even with the same bytes at its start.
    Surface narrower(48, 48);
    for (int y = 0; y < 48; ++y)
        std::memcpy(narrower.pixels() + y * narrower.pitch(), frame.pixels() + y * frame.pitch(),
                    48);
    EXPECT_TRUE(isWhole(changes.compare(narrower, palette.entries), 48, 48));
    EXPECT_TRUE(changes.compare(narrower, palette.entries).empty());
    frame.pixels()[0] ^= 1;
    EXPECT_TRUE(isWhole(changes.compare(frame, palette.entries), 64, 48));
}

// Runs along a row of tiles become one rectangle; the same run in the rows of tiles below
// lengthens it; the rectangles cover exactly the changed tiles, none twice.
TEST(FrameChanges, JoinsRunsOfTilesAndCoversExactlyTheChangedOnes) {
    struct Case {
        const char* what;
        std::vector<std::pair<int, int>> tiles;  // column, row of tiles changed
        size_t rectangles;
    };
    const Case cases[] = {
        {"two side by side", {{1, 1}, {2, 1}}, 1},
        {"two apart in a row", {{0, 1}, {2, 1}}, 2},
        {"a column of three", {{3, 0}, {3, 1}, {3, 2}}, 1},
        {"a block of two by three", {{1, 0}, {2, 0}, {1, 1}, {2, 1}, {1, 2}, {2, 2}}, 1},
        {"an L", {{1, 0}, {1, 1}, {2, 1}}, 2},
        {"a diagonal", {{0, 0}, {1, 1}, {2, 2}}, 3},
        {"a ring around a tile",
         {{0, 0}, {1, 0}, {2, 0}, {0, 1}, {2, 1}, {0, 2}, {1, 2}, {2, 2}},
         4},
        {"the whole last column, cut", {{4, 0}, {4, 1}, {4, 2}}, 1},
    };
    const int width = 72, height = 48;  // five tiles across, the last 8 wide; three down
    const Palette palette;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Surface frame(width, height);
        paint(frame, 5);
        FrameChanges changes;
        changes.compare(frame, palette.entries);
        std::vector<int> expected(static_cast<size_t>(width) * height, 0);
        for (auto [tx, ty] : c.tiles) {
            // One pixel in the middle of the tile's last row: the whole tile counts.
            const int x = std::min(tx * T + 5, width - 1), y = ty * T + T - 1;
            frame.pixels()[y * frame.pitch() + x] ^= 0xFF;
            for (int py = ty * T; py < std::min(ty * T + T, height); ++py)
                for (int px = tx * T; px < std::min(tx * T + T, width); ++px)
                    expected[static_cast<size_t>(py) * width + px] = 1;
        }
        const std::vector<Rect> got = changes.compare(frame, palette.entries);
        EXPECT_EQ(got.size(), c.rectangles);
        EXPECT_EQ(coverage(got, width, height), expected);
        EXPECT_FALSE(changes.wasWhole());
    }
}

// A frame like a battle's: a few sprites moved, a trail grown, now and then a new palette
// (a fade) or a request to redraw. Each frame is presented from what changed into the same
// output, and compared with the same frame drawn whole into a fresh one.
struct Sequence {
    Surface frame{640, 480};
    Palette palette;
    std::mt19937 random{11};

    void next(int n) {
        // Sprites: small rectangles of new pixels anywhere, edges of tiles included.
        for (int i = 0; i < 6; ++i) {
            const int w = 1 + static_cast<int>(random() % 40),
                      h = 1 + static_cast<int>(random() % 40);
            const int x = static_cast<int>(random() % (640 - w + 1)),
                      y = static_cast<int>(random() % (480 - h + 1));
            for (int yy = y; yy < y + h; ++yy)
                for (int xx = x; xx < x + w; ++xx)
                    frame.pixels()[yy * frame.pitch() + xx] = static_cast<uint8_t>(random());
        }
        // Single pixels on the frame's edges.
        frame.pixels()[static_cast<int>(random() % 640)] = static_cast<uint8_t>(n);
        frame.pixels()[479 * frame.pitch() + static_cast<int>(random() % 640)] =
            static_cast<uint8_t>(n);
        frame.pixels()[static_cast<int>(random() % 480) * frame.pitch() + 639] =
            static_cast<uint8_t>(n);
        if (n % 9 == 4) palette = Palette(static_cast<uint32_t>(n));
    }
};

TEST(FrameChanges, ThePictureFromChangedPartsIsThePictureDrawnWhole) {
    const int outputs[][2] = {{640, 480},   {1920, 1080}, {1366, 768}, {800, 600},
                              {1280, 1024}, {500, 300},   {2000, 1500}};
    const ScaleMode modes[] = {ScaleMode::Crisp, ScaleMode::Integer, ScaleMode::Nearest};
    for (const auto& out : outputs)
        for (ScaleMode mode : modes) {
            const int w = out[0], h = out[1];
            SCOPED_TRACE(testing::Message() << w << "x" << h << " mode " << static_cast<int>(mode));
            Sequence seq;
            paint(seq.frame, 9);
            FrameScaler partScaler, wholeScaler;
            partScaler.configure(mode, 640, 480, w, h);
            wholeScaler.configure(mode, 640, 480, w, h);
            std::vector<uint32_t> kept(static_cast<size_t>(w) * h, 0),
                whole(static_cast<size_t>(w) * h, 0);
            FrameChanges changes;
            bool sawPart = false;
            for (int n = 0; n < 12; ++n) {
                if (n > 0) seq.next(n);
                if (n == 7) changes.redrawAll();
                for (const Rect& part : changes.compare(seq.frame, seq.palette.entries)) {
                    const Rect r = partScaler.reach(part);
                    if (r.empty()) continue;
                    partScaler.scalePart(seq.frame, seq.palette.entries, part,
                                         kept.data() + static_cast<size_t>(r.top) * w + r.left, w);
                }
                sawPart = sawPart || !changes.wasWhole();
                std::fill(whole.begin(), whole.end(), 0);
                wholeScaler.scale(seq.frame, seq.palette.entries, whole.data(), w);
                size_t differing = 0;
                for (size_t i = 0; i < whole.size(); ++i) differing += kept[i] != whole[i];
                ASSERT_EQ(differing, 0u) << "frame " << n;
            }
            EXPECT_TRUE(sawPart);
        }
}

// The part drawn is everything that the source part touches: one changed pixel at a time,
// the whole picture drawn again, and every output pixel that differs from before lies inside
// reach() of that pixel.
TEST(FrameChanges, ReachHoldsEveryOutputPixelAChangeTouches) {
    const int outputs[][2] = {{1920, 1080}, {800, 600}, {500, 300}, {1366, 768}};
    const ScaleMode modes[] = {ScaleMode::Crisp, ScaleMode::Nearest};
    const int pixels[][2] = {{0, 0},   {15, 15}, {16, 16},  {639, 479},
                             {320, 0}, {0, 240}, {333, 177}};
    for (const auto& out : outputs)
        for (ScaleMode mode : modes)
            for (const auto& p : pixels) {
                const int w = out[0], h = out[1];
                SCOPED_TRACE(testing::Message()
                             << w << "x" << h << " mode " << static_cast<int>(mode) << " pixel "
                             << p[0] << "," << p[1]);
                Surface frame(640, 480);
                paint(frame, 12);
                const Palette palette;
                FrameScaler scaler;
                scaler.configure(mode, 640, 480, w, h);
                std::vector<uint32_t> before(static_cast<size_t>(w) * h, 0), after(before);
                scaler.scale(frame, palette.entries, before.data(), w);
                frame.pixels()[p[1] * frame.pitch() + p[0]] ^= 0x80;
                scaler.scale(frame, palette.entries, after.data(), w);
                const Rect r = scaler.reach(Rect{p[0], p[1], p[0] + 1, p[1] + 1});
                size_t outside = 0, inside = 0;
                for (int y = 0; y < h; ++y)
                    for (int x = 0; x < w; ++x) {
                        if (before[static_cast<size_t>(y) * w + x] ==
                            after[static_cast<size_t>(y) * w + x])
                            continue;
                        const bool in = x >= r.left && x < r.right && y >= r.top && y < r.bottom;
                        (in ? inside : outside) += 1;
                    }
                EXPECT_EQ(outside, 0u);
                // Scaling up, each frame pixel shows; scaling down smoothly, most do.
                if (w >= 640) {
                    EXPECT_GT(inside, 0u);
                }
            }
}

TEST(FrameChanges, ConvertingAPartIsThatPartOfTheWholeConversion) {
    Surface frame(72, 40);
    paint(frame, 13);
    const Palette palette;
    std::vector<uint32_t> whole(72 * 40, 0);
    platform::convertFrame(frame, palette.entries, whole.data(), 72);
    const Rect parts[] = {
        {0, 0, 72, 40}, {16, 16, 32, 32}, {64, 32, 72, 40}, {3, 5, 4, 6}, {60, 30, 90, 50}};
    for (const Rect& part : parts) {
        std::vector<uint32_t> out(72 * 40, 0);
        platform::convertPart(frame, part, palette.entries, out.data() + part.top * 72 + part.left,
                              72);
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 72; ++x) {
                const bool in =
                    x >= part.left && x < part.right && y >= part.top && y < part.bottom;
                ASSERT_EQ(out[static_cast<size_t>(y) * 72 + x],
                          in ? whole[static_cast<size_t>(y) * 72 + x] : 0u)
                    << x << "," << y;
            }
    }
}

}  // namespace
