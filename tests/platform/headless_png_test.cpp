// Screenshots must open in any viewer: the file is read back here chunk by chunk, every
// checksum checked, the pixels inflated by zlib and their row filters undone.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/png_writer.h"

using namespace platform;

namespace {

uint32_t be32(const std::string& s, size_t at) {
    return (uint32_t(uint8_t(s[at])) << 24) | (uint32_t(uint8_t(s[at + 1])) << 16) |
           (uint32_t(uint8_t(s[at + 2])) << 8) | uint32_t(uint8_t(s[at + 3]));
}

struct Decoded {
    uint32_t width = 0, height = 0;
    std::string header;
    std::vector<uint8_t> raw;  // filter bytes and RGB rows
};

bool decode(const std::string& png, Decoded& out) {
    if (png.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0) return false;
    std::string idat;
    size_t at = 8;
    bool ended = false;
    while (at + 12 <= png.size() && !ended) {
        uint32_t len = be32(png, at);
        std::string type = png.substr(at + 4, 4);
        if (at + 12 + len > png.size()) return false;
        const uint8_t* body = reinterpret_cast<const uint8_t*>(png.data() + at + 4);
        if (crc32(body, len + 4) != be32(png, at + 8 + len)) return false;
        std::string data = png.substr(at + 8, len);
        if (type == "IHDR") out.header = data;
        if (type == "IDAT") idat += data;
        if (type == "IEND") ended = true;
        at += 12 + len;
    }
    if (!ended || at != png.size() || out.header.size() != 13) return false;
    out.width = be32(out.header, 0);
    out.height = be32(out.header, 4);
    if (idat.size() < 6 || ((uint8_t(idat[0]) << 8) | uint8_t(idat[1])) % 31 != 0) return false;
    const size_t stride = 1 + 3 * size_t(out.width);
    out.raw.assign(stride * out.height, 0);
    uLongf size = static_cast<uLongf>(out.raw.size());
    // uncompress checks the stream's own Adler-32 and that nothing is left over.
    if (uncompress(out.raw.data(), &size, reinterpret_cast<const Bytef*>(idat.data()),
                   uLong(idat.size())) != Z_OK ||
        size != out.raw.size())
        return false;
    for (size_t row = 0; row < out.raw.size(); row += stride) {
        uint8_t* r = &out.raw[row];
        if (r[0] == 1)  // Sub: each byte after the first pixel adds the one three to its left
            for (size_t i = 4; i < stride; ++i) r[i] = uint8_t(r[i] + r[i - 3]);
        else if (r[0] != 0)
            return false;
        r[0] = 0;
    }
    return true;
}

}  // namespace

TEST(PngChecksums, KnownValues) {
    const char* check = "123456789";
    EXPECT_EQ(crc32(reinterpret_cast<const uint8_t*>(check), 9), 0xCBF43926u);
    EXPECT_EQ(crc32(nullptr, 0), 0u);
    const char* wiki = "Wikipedia";
    EXPECT_EQ(adler32(reinterpret_cast<const uint8_t*>(wiki), 9), 0x11E60398u);
    EXPECT_EQ(adler32(nullptr, 0), 1u);
    // Going on from a part gives the same as all at once.
    const uint8_t* b = reinterpret_cast<const uint8_t*>(check);
    EXPECT_EQ(crc32(b + 4, 5, crc32(b, 4)), 0xCBF43926u);
    // Every length up to a few steps of eight bytes, and any start, against a byte at a time.
    std::vector<uint8_t> bytes(64);
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = uint8_t(i * 37 + 11);
    for (size_t from = 0; from < 8; ++from)
        for (size_t size = 0; from + size <= bytes.size(); ++size) {
            uint32_t c = 0xFFFFFFFFu;
            for (size_t i = from; i < from + size; ++i) {
                c ^= bytes[i];
                for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            }
            EXPECT_EQ(crc32(bytes.data() + from, size), ~c) << from << " " << size;
        }
    // Long runs of the largest byte, either side of where the sums must be reduced, against
    // the sums reduced at every byte.
    // Mixed bytes too, at every length round a step of eight, from any start.
    std::vector<uint8_t> full(20000, 0xFF), mixed(64);
    for (size_t i = 0; i < mixed.size(); ++i) mixed[i] = uint8_t(i * 53 + 7);
    auto reference = [](const uint8_t* p, size_t size) {
        uint32_t a = 1, s = 0;
        for (size_t i = 0; i < size; ++i) {
            a = (a + p[i]) % 65521;
            s = (s + a) % 65521;
        }
        return (s << 16) | a;
    };
    for (size_t size : {5551u, 5552u, 5553u, 11104u, 11105u, 20000u})
        EXPECT_EQ(adler32(full.data(), size), reference(full.data(), size)) << size;
    for (size_t from = 0; from < 8; ++from)
        for (size_t size = 0; from + size <= mixed.size(); ++size)
            EXPECT_EQ(adler32(mixed.data() + from, size), reference(mixed.data() + from, size))
                << from << " " << size;
}

// Sizes from one pixel to a whole frame, and a pitch wider than the picture.
TEST(PngEncode, PixelsGoThroughThePaletteRowByRow) {
    Colour palette[256];
    for (int i = 0; i < 256; ++i) palette[i] = Colour{uint8_t(i), uint8_t(255 - i), uint8_t(i * 7)};
    const struct {
        int width, height, pitch;
    } sizes[] = {{1, 1, 1}, {3, 2, 8}, {640, 480, 640}, {100, 219, 104}};
    for (const auto& s : sizes)
        for (PngPacking packing : {PngPacking::Deflate, PngPacking::Stored}) {
            SCOPED_TRACE(std::to_string(s.width) + "x" + std::to_string(s.height) +
                         (packing == PngPacking::Stored ? " stored" : " deflated"));
            std::vector<uint8_t> pixels(size_t(s.pitch) * s.height, 0xEE);
            for (int y = 0; y < s.height; ++y)
                for (int x = 0; x < s.width; ++x)
                    pixels[size_t(y) * s.pitch + x] = uint8_t(x * 3 + y * 5);
            Decoded d;
            ASSERT_TRUE(
                decode(encodePng(pixels.data(), s.width, s.height, s.pitch, palette, packing), d));
            EXPECT_EQ(d.width, uint32_t(s.width));
            EXPECT_EQ(d.height, uint32_t(s.height));
            EXPECT_EQ(d.header.substr(8), std::string("\x08\x02\x00\x00\x00", 5));
            ASSERT_EQ(d.raw.size(), size_t(s.height) * (1 + 3 * s.width));
            bool same = true;
            for (int y = 0; y < s.height && same; ++y) {
                const uint8_t* row = &d.raw[size_t(y) * (1 + 3 * s.width)];
                same = row[0] == 0;
                for (int x = 0; x < s.width && same; ++x) {
                    const Colour& c = palette[uint8_t(x * 3 + y * 5)];
                    same = row[1 + 3 * x] == c.red && row[2 + 3 * x] == c.green &&
                           row[3 + 3 * x] == c.blue;
                }
                EXPECT_TRUE(same) << "row " << y;
            }
        }
}

// A frame of the game's flat colours packs small: a screenshot is a few per cent of its
// 900 kB of pixels.
TEST(PngEncode, FlatPicturesPackSmall) {
    Colour palette[256];
    for (int i = 0; i < 256; ++i) palette[i] = Colour{uint8_t(i), uint8_t(i / 2), uint8_t(255 - i)};
    std::vector<uint8_t> pixels(640 * 480);
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x)
            pixels[size_t(y) * 640 + x] = uint8_t((x / 40) + (y / 30) * 16);
    std::string png = encodePng(pixels.data(), 640, 480, 640, palette);
    Decoded d;
    ASSERT_TRUE(decode(png, d));
    EXPECT_LT(png.size(), 640u * 480 * 3 / 50);
}

TEST(PngEncode, EmptyPictureGivesNothing) {
    Colour palette[256] = {};
    uint8_t pixel = 0;
    EXPECT_TRUE(encodePng(&pixel, 0, 5, 0, palette).empty());
    EXPECT_FALSE(writePng("/tmp/daubrix-never.png", &pixel, 5, 0, 5, palette));
}
