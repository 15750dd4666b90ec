// Reading the committed asset files from their raw bytes, for the asset tests.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#ifndef DAUBRIX_ASSET_DIR
#error "DAUBRIX_ASSET_DIR must name the assets folder"
#endif

namespace assetfiles {

// Turns files under the asset folder into bytes, integers and decoded pictures. The le and be
// readers pick integers out of the vector readFile returns, and loadBitmap uses both to fill a
// Bitmap. The bitmap function keeps each result, failed ones included, until the program ends, so
// callers check ok before touching pixels.
const std::string kAssets = DAUBRIX_ASSET_DIR;

inline std::vector<uint8_t> readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened looks the same as an empty one, so callers test the size.
    if (!in) return {};
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in),
                                std::istreambuf_iterator<char>());
}

// The caller must ensure at + 3 is inside d. The top byte is widened first, since 0x80 or more
// shifted by 24 overflows an int.
inline uint32_t le32(const std::vector<uint8_t>& d, size_t at) {
    return d[at] | d[at + 1] << 8 | d[at + 2] << 16 | uint32_t(d[at + 3]) << 24;
}
inline uint16_t le16(const std::vector<uint8_t>& d, size_t at) {
    return uint16_t(d[at] | d[at + 1] << 8);
}
inline uint32_t be32(const std::vector<uint8_t>& d, size_t at) {
    return uint32_t(d[at]) << 24 | d[at + 1] << 16 | d[at + 2] << 8 | d[at + 3];
}
inline uint16_t be16(const std::vector<uint8_t>& d, size_t at) {
    return uint16_t(d[at] << 8 | d[at + 1]);
}

// ------------------------------------------------------------------ bitmaps

struct Bitmap {
    bool ok = false;
    std::string error;
    uint32_t infoSize = 0, compression = 0;
    uint16_t bitCount = 0;
    int32_t width = 0, height = 0;  // height as stored (positive = bottom-up)
    std::array<std::array<uint8_t, 3>, 256> table{};
    std::vector<uint8_t> pixels;  // top row first, width bytes per row

    // Gives an index into table, not a colour; x and y are not range-checked.
    int at(int x, int y) const { return pixels[size_t(y) * width + x]; }
};

inline Bitmap loadBitmap(int id) {
    Bitmap b;
    auto d = readFile(kAssets + "/bitmaps/" + std::to_string(id) + ".bmp");
    // Covers every fixed offset read below, up to the end of the colour table at byte 1078.
    if (d.size() < 14 + 40 + 1024) {
        b.error = "missing or too short";
        return b;
    }
    if (d[0] != 'B' || d[1] != 'M') {
        b.error = "no BM signature";
        return b;
    }
    uint32_t offset = le32(d, 10);
    b.infoSize = le32(d, 14);
    b.width = int32_t(le32(d, 18));
    // A top-down bitmap stores a negative height, which the signed cast keeps so the check below
    // rejects it.
    b.height = int32_t(le32(d, 22));
    b.bitCount = le16(d, 28);
    b.compression = le32(d, 30);
    for (int i = 0; i < 256; ++i) {
        size_t e = 14 + 40 + size_t(i) * 4;
        b.table[i] = {d[e + 2], d[e + 1], d[e]};  // stored blue, green, red
    }
    if (b.infoSize != 40 || b.bitCount != 8 || b.compression != 0 || b.width <= 0 ||
        b.height <= 0) {
        b.error = "not an 8-bit uncompressed bottom-up bitmap with a 40-byte header";
        return b;
    }
    // Rows are padded to a multiple of four bytes: width 38 gives 41 & ~3 = 40.
    size_t stride = (size_t(b.width) + 3) & ~size_t(3);
    if (offset != 14 + 40 + 1024 || d.size() < offset + stride * size_t(b.height)) {
        b.error = "pixel rows do not follow the 256-entry colour table";
        return b;
    }
    b.pixels.resize(size_t(b.width) * b.height);
    for (int y = 0; y < b.height; ++y) {
        // The file's last row is the top one: at height 40, y = 0 reads stored row 39.
        const uint8_t* row = &d[offset + stride * size_t(b.height - 1 - y)];
        std::copy(row, row + b.width, &b.pixels[size_t(y) * b.width]);
    }
    b.ok = true;
    return b;
}

// Bitmaps are loaded once; several tests look at the same pictures.
inline const Bitmap& bitmap(int id) {
    // Map entries never move, so references handed out earlier survive later loads.
    static std::map<int, Bitmap> cache;
    auto it = cache.find(id);
    if (it == cache.end()) it = cache.emplace(id, loadBitmap(id)).first;
    return it->second;
}

}  // namespace assetfiles
