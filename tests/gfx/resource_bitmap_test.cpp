// ResourceBitmap's format checks and the copy into a surface.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "gfx/resource_bitmap.h"
#include "tests/support/fixture_resources.h"

namespace {

// Checked writes: a damaged copy must still hold the field being damaged.
void put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    // Lowest byte first, as the bitmap header stores its numbers: 6 is written as 6, 0, 0, 0.
    for (int i = 0; i < 4; ++i) b.at(at + i) = static_cast<uint8_t>(v >> (8 * i));
}
void put16(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    b.at(at) = static_cast<uint8_t>(v);
    b.at(at + 1) = static_cast<uint8_t>(v >> 8);
}

// Up to 16 columns wide and 15 rows high, each pixel has its own value and none is 0, so a
// misplaced row or an unwritten byte shows. Row 4 of the 11x5 picture starts with 4 * 16 + 1 = 65.
std::vector<uint8_t> pattern(int w, int h) {
    std::vector<uint8_t> px(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            px[static_cast<size_t>(y) * w + x] = static_cast<uint8_t>(y * 16 + x + 1);
    return px;
}

}  // namespace

TEST(ResourceBitmap, LoadsAndTurnsRowsRightWayUp) {
    FixtureResources res;
    res.addBitmap(600, 11, 5, pattern(11, 5));
    ResourceBitmap bm(600);
    ASSERT_TRUE(bm.isLoaded());
    EXPECT_EQ(bm.getWidth(), 11);
    EXPECT_EQ(bm.getHeight(), 5);
    EXPECT_EQ(bm.getStride(), 12u);  // rows 12 bytes apart
    // Stored bottom-up: stored row 0 is the picture's last row.
    EXPECT_EQ(bm.getBits()[0], 4 * 16 + 1);
    // Byte 12 starts the second stored row, which is picture row 3.
    EXPECT_EQ(bm.getBits()[12], 3 * 16 + 1);
    // No pixel value can be -1, so a result that was not written would show.
    int topLeft = -1;
    auto s = copyBitmapToSurface(bm, &topLeft);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->width(), 11);
    EXPECT_EQ(s->height(), 5);
    // This is the picture's own top-left pixel, found in the last stored row, not the first stored
    // byte, which is 65.
    EXPECT_EQ(topLeft, 1);
    const auto px = pattern(11, 5);
    for (int y = 0; y < 5; ++y) {
        for (int x = 0; x < 11; ++x)
            EXPECT_EQ(s->pixels()[y * s->pitch() + x], px[y * 11 + x]) << x << "," << y;
        // The stride's padding byte is not copied.
        if (s->pitch() > 11) {
            // A wider surface row keeps its initial 0 in column 11.
            EXPECT_EQ(s->pixels()[y * s->pitch() + 11], 0);
        }
    }
    // The surface's top row is the last stored row.
    EXPECT_EQ(std::memcmp(s->pixels(), bm.getBits() + 4 * 12, 11), 0);
}

TEST(ResourceBitmap, Strides) {
    const struct {
        // Rows are padded to a multiple of four bytes: 5 becomes 8 and 134 becomes 136, while 640
        // needs no padding.
        int width;
        unsigned stride;
    } cases[] = {{1, 4}, {3, 4}, {4, 4}, {5, 8}, {11, 12}, {38, 40}, {640, 640}, {134, 136}};
    for (const auto& c : cases) {
        auto b = makeBitmapResource(c.width, 1, std::vector<uint8_t>(c.width, 1));
        EXPECT_EQ(computeStride(b.data()), c.stride) << c.width;
    }
}

TEST(ResourceBitmap, CopiesThePalette) {
    FixtureResources res;
    auto b = makeBitmapResource(2, 2, {1, 2, 3, 4});
    for (int i = 0; i < 256; ++i) {
        b[40 + 4 * i] = static_cast<uint8_t>(i);            // blue
        b[40 + 4 * i + 1] = static_cast<uint8_t>(255 - i);  // green
        b[40 + 4 * i + 2] = static_cast<uint8_t>(i / 2);    // red
        // The fourth byte of an entry is not a colour. With 99 in it, a reader that is one byte
        // off gets a visibly wrong value.
        b[40 + 4 * i + 3] = 99;
    }
    res.addRaw(platform::ResourceType::Bitmap, 601, b);
    ResourceBitmap bm(601);
    ASSERT_TRUE(bm.isLoaded());
    platform::Colour entries[256];
    bm.copyPalette(0, 256, entries);
    EXPECT_EQ(entries[10].red, 5);
    EXPECT_EQ(entries[10].green, 245);
    EXPECT_EQ(entries[10].blue, 10);
    platform::Colour some[3];
    // The first argument is the first table entry and the second the count. The output starts at
    // index 0, so some[2] is entry 202.
    bm.copyPalette(200, 3, some);
    EXPECT_EQ(some[0].blue, 200);
    EXPECT_EQ(some[2].blue, 202);
}

TEST(ResourceBitmap, RefusesWhatItCannotRead) {
    // 1124 bytes: 40 of header, 1024 of colour table and 5 rows of 12.
    const auto good = makeBitmapResource(11, 5, pattern(11, 5));
    struct Damage {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    std::vector<Damage> cases;
    auto with = [&](const char* what, auto change) {
        // Each case damages a fresh copy, so a refusal has a single cause.
        auto b = good;
        change(b);
        cases.push_back({what, b});
    };
    // Offset 14 holds the bits per pixel, and offset 16 the compression.
    with("4-bit", [](auto& b) { put16(b, 14, 4); });
    with("24-bit", [](auto& b) { put16(b, 14, 24); });
    with("compressed (RLE8)", [](auto& b) { put32(b, 16, 1); });
    with("bitfields", [](auto& b) { put32(b, 16, 3); });
    // Offset 0 holds the header's own size. Another size means other fields or a table starting
    // elsewhere, so only 40 can be read here.
    with("core header", [](auto& b) { put32(b, 0, 12); });
    with("v5 header", [](auto& b) { put32(b, 0, 124); });
    with("short pixel data", [](auto& b) { b.resize(b.size() - 1); });
    // 1064 is exactly header and colour table, so the first pixel row is already missing.
    with("no pixel data", [](auto& b) { b.resize(1064); });
    with("short colour table", [](auto& b) { b.resize(1000); });
    with("short header", [](auto& b) { b.resize(20); });
    with("empty", [](auto& b) { b.clear(); });
    // Six rows need 72 bytes, and 60 are there.
    with("taller than the data", [](auto& b) { put32(b, 8, 6); });
    // 13 is the first width that fails: its rows take 16 bytes, 80 in all. A width of 12 would
    // still fit the 60 bytes.
    with("wider than the data", [](auto& b) { put32(b, 4, 13); });
    with("negative width", [](auto& b) { put32(b, 4, static_cast<uint32_t>(-11)); });
    with("zero width", [](auto& b) { put32(b, 4, 0); });
    with("zero height", [](auto& b) { put32(b, 8, 0); });
    // Rounding this width up to a multiple of four overflows a signed 32-bit number, so the size
    // check must reckon wider.
    with("huge width", [](auto& b) { put32(b, 4, 0x7FFFFFFF); });
    // 0x40000000 rows of 12 bytes come to exactly 0 in 32 bits, which would seem to fit the data.
    with("huge height", [](auto& b) { put32(b, 8, 0x40000000); });
    // This height has no positive counterpart in 32 bits, so taking its absolute value needs a
    // wider type.
    with("most negative height", [](auto& b) { put32(b, 8, 0x80000000u); });
    for (const Damage& d : cases) {
        FixtureResources res;
        res.addRaw(platform::ResourceType::Bitmap, 602, d.bytes);
        ResourceBitmap bm(602);
        EXPECT_FALSE(bm.isLoaded()) << d.what;
        EXPECT_EQ(bm.getBits(), nullptr) << d.what;
        EXPECT_EQ(bm.getWidth(), 0) << d.what;
        // A second attempt through load must refuse the same bytes as the constructor did.
        EXPECT_FALSE(bm.load(602)) << d.what;
        int topLeft = -1;
        EXPECT_EQ(copyBitmapToSurface(bm, &topLeft), nullptr) << d.what;
        platform::Colour entries[256];
        bm.copyPalette(0, 256, entries);  // reads nothing
    }
}

TEST(ResourceBitmap, MissingIdAndRelease) {
    FixtureResources res;
    ResourceBitmap missing(98765);
    EXPECT_FALSE(missing.isLoaded());
    EXPECT_EQ(missing.getBits(), nullptr);
    EXPECT_FALSE(missing.load(98765));
    EXPECT_EQ(missing.getHeight(), 0);
    res.addBitmap(603, 4, 4, pattern(4, 4));
    ResourceBitmap bm(603);
    ASSERT_TRUE(bm.isLoaded());
    bm.release();
    EXPECT_FALSE(bm.isLoaded());
    EXPECT_EQ(bm.getBits(), nullptr);
    // release drops the picture but not the object, which can load again by id.
    EXPECT_TRUE(bm.load(603));
    EXPECT_FALSE(bm.load(98765));  // a failed load leaves nothing of the old picture
    EXPECT_FALSE(bm.isLoaded());
}

TEST(ResourceBitmap, ExtraBytesAndTopDownHeightsAreRead) {
    FixtureResources res;
    auto b = makeBitmapResource(4, 3, pattern(4, 3));
    b.resize(b.size() + 100, 0xEE);  // trailing bytes past the rows are harmless
    res.addRaw(platform::ResourceType::Bitmap, 604, b);
    ResourceBitmap bm(604);
    EXPECT_TRUE(bm.isLoaded());
    auto c = makeBitmapResource(4, 3, pattern(4, 3));
    put32(c, 8, static_cast<uint32_t>(-3));  // the rows are the absolute value
    res.addRaw(platform::ResourceType::Bitmap, 605, c);
    ResourceBitmap td(605);
    EXPECT_TRUE(td.isLoaded());
    // The stored height is -3. Callers get the row count, so loops over getHeight work as usual.
    EXPECT_EQ(td.getHeight(), 3);
}

TEST(ResourceBitmap, TheGamesPaletteCarrier) {
    ResourceBitmap bm(102);  // the embedded one
    ASSERT_TRUE(bm.isLoaded()) << "no embedded bitmap 102";
    platform::Colour entries[256];
    bm.copyPalette(0, 256, entries);
    // A sum of 0 means that all three parts are 0: entry 0 is black.
    EXPECT_EQ(entries[0].red + entries[0].green + entries[0].blue, 0);
    // The bitwise and is 255 only if each part is 255: entry 255 is white.
    EXPECT_EQ(entries[255].red & entries[255].green & entries[255].blue, 255);
    EXPECT_EQ(entries[192].red, 255);
    EXPECT_EQ(entries[192].green, 95);
    EXPECT_EQ(entries[192].blue, 170);
}
