#include "platform/png_writer.h"

#if DAUBRIX_HAVE_ZLIB
#include <zlib.h>
#endif

#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace platform {

namespace {

// Most significant byte first, as PNG and the zlib trailer both want it: 640 goes out as 00 00 02
// 80.
void put32(std::string& out, uint32_t v) {
    out += static_cast<char>(v >> 24);
    out += static_cast<char>(v >> 16);
    out += static_cast<char>(v >> 8);
    out += static_cast<char>(v);
}

void set32(std::string& out, size_t at, uint32_t v) {
    out[at] = static_cast<char>(v >> 24);
    out[at + 1] = static_cast<char>(v >> 16);
    out[at + 2] = static_cast<char>(v >> 8);
    out[at + 3] = static_cast<char>(v);
}

// A chunk of `size` bytes whose data the caller has put at out[at + 8...]: its length, type
// and CRC round them (the CRC covers the type and the data, read where they are).
void closeChunk(std::string& out, size_t at, const char* type, size_t size) {
    set32(out, at, static_cast<uint32_t>(size));
    out.replace(at + 4, 4, type, 4);
    set32(out, at + 8 + size,
          crc32(reinterpret_cast<const uint8_t*>(out.data()) + at + 4, size + 4));
}

#if DAUBRIX_HAVE_ZLIB
// One deflate state per thread, reset between pictures: setting one up allocates and clears
// a quarter of a megabyte, far more than packing a small picture costs. The bytes written
// are those of compress2 at level 6.
class Deflater {
public:
    Deflater() { ready_ = deflateInit(&stream_, 6) == Z_OK; }
    ~Deflater() {
        if (ready_) deflateEnd(&stream_);
    }
    Deflater(const Deflater&) = delete;
    Deflater& operator=(const Deflater&) = delete;

    // Appends the packed rows to z.
    bool pack(const uint8_t* raw, size_t size, std::string& z) {
        if (!ready_ || deflateReset(&stream_) != Z_OK) return false;
        uLong packedSize = deflateBound(&stream_, static_cast<uLong>(size));
        const size_t at = z.size();
        z.resize(at + packedSize);
        stream_.next_in = const_cast<Bytef*>(raw);
        stream_.avail_in = static_cast<uInt>(size);
        stream_.next_out = reinterpret_cast<Bytef*>(&z[at]);
        stream_.avail_out = static_cast<uInt>(packedSize);
        if (deflate(&stream_, Z_FINISH) != Z_STREAM_END) return false;
        z.resize(at + stream_.total_out);
        return true;
    }

private:
    z_stream stream_{};
    bool ready_ = false;
};

bool deflateRows(const uint8_t* raw, size_t size, std::string& z) {
    thread_local Deflater deflater;
    return deflater.pack(raw, size, z);
}
#endif

// The rows as they are, in stored deflate blocks, appended to z: what the browser's build
// (no zlib) writes.
bool storeRows(const uint8_t* raw, size_t size, std::string& z) {
    z += "\x78\x01";  // deflate, no dictionary; 0x7801 is a multiple of 31
    size_t done = 0;
    do {
        size_t n = size - done < 65535 ? size - done : 65535;
        bool last = done + n == size;
        z += static_cast<char>(last ? 1 : 0);
        z += static_cast<char>(n & 0xFF);
        z += static_cast<char>(n >> 8);
        z += static_cast<char>(~n & 0xFF);
        z += static_cast<char>((~n >> 8) & 0xFF);
        z.append(reinterpret_cast<const char*>(raw) + done, n);
        done += n;
    } while (done < size);
    put32(z, adler32(raw, size));
    return true;
}

bool packRows(const uint8_t* raw, size_t size, PngPacking packing, std::string& z) {
#if DAUBRIX_HAVE_ZLIB
    if (packing == PngPacking::Deflate) return deflateRows(raw, size, z);
#else
    (void)packing;
#endif
    return storeRows(raw, size, z);
}

}  // namespace

uint32_t crc32(const uint8_t* data, size_t size, uint32_t crc) {
    // Eight tables, so that eight bytes are taken in one step: the first is the CRC of each
    // byte; each next one that of the byte followed by a zero byte more.
    static const struct Tables {
        uint32_t of[8][256];
        Tables() {
            for (uint32_t n = 0; n < 256; ++n) {
                uint32_t c = n;
                for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
                of[0][n] = c;
            }
            for (int t = 1; t < 8; ++t)
                for (uint32_t n = 0; n < 256; ++n)
                    of[t][n] = (of[t - 1][n] >> 8) ^ of[0][of[t - 1][n] & 0xFF];
        }
    } tables;
    const auto& t = tables.of;
    crc = ~crc;
    for (; size >= 8; data += 8, size -= 8) {
        const uint32_t low = crc ^ (uint32_t(data[0]) | uint32_t(data[1]) << 8 |
                                    uint32_t(data[2]) << 16 | uint32_t(data[3]) << 24);
        crc = t[7][low & 0xFF] ^ t[6][(low >> 8) & 0xFF] ^ t[5][(low >> 16) & 0xFF] ^
              t[4][low >> 24] ^ t[3][data[4]] ^ t[2][data[5]] ^ t[1][data[6]] ^ t[0][data[7]];
    }
    for (size_t i = 0; i < size; ++i) crc = t[0][(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

uint32_t adler32(const uint8_t* data, size_t size, uint32_t adler) {
    uint32_t a = adler & 0xFFFF, b = adler >> 16;
    // The sums taken modulo 65521 once every 5552 bytes, the most after which b cannot have
    // passed 2^32 even when every byte is 255.
    while (size > 0) {
        const size_t n = size < 5552 ? size : 5552;
        size_t i = 0;
        // Eight bytes read at once, then each added in turn, first byte first.
        for (; i + 8 <= n; i += 8) {
            uint64_t word;
            std::memcpy(&word, data + i, 8);
            for (int k = 0; k < 8; ++k) {
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
                a += uint32_t(word >> (56 - 8 * k)) & 0xFF;
#else
                a += uint32_t(word >> (8 * k)) & 0xFF;
#endif
                b += a;
            }
        }
        for (; i < n; ++i) {
            a += data[i];
            b += a;
        }
        a %= 65521;
        b %= 65521;
        data += n;
        size -= n;
    }
    return (b << 16) | a;
}

std::string encodePng(const uint8_t* pixels, int width, int height, int pitch,
                      const Colour* palette, PngPacking packing) {
    if (width <= 0 || height <= 0) return std::string();
    // Each row as RGB after its filter byte, filtered by its left neighbour ("Sub": each
    // byte less the one three before it): the flat colours of the game's pictures become
    // runs of zeros, which deflate packs to a few per cent. Written in one pass into a
    // buffer sized once.
    const size_t stride = 1 + 3 * static_cast<size_t>(width);
    const size_t size = static_cast<size_t>(height) * stride;
    // Each colour as one word, red in the low byte, so a pixel is filtered in one step: the
    // bytes of (colour - left neighbour) each wrap on their own, with no borrow between them.
    uint32_t colours[256];
    for (int i = 0; i < 256; ++i)
        colours[i] =
            palette[i].red | uint32_t(palette[i].green) << 8 | uint32_t(palette[i].blue) << 16;
    // Every byte is written below; the one past the end takes the last pixel's fourth byte.
    std::unique_ptr<uint8_t[]> raw(new uint8_t[size + 1]);
    uint8_t* put = raw.get();
    const uint32_t highs = 0x80808080u;
    for (int y = 0; y < height; ++y) {
        const uint8_t* row = pixels + static_cast<size_t>(y) * pitch;
        *put++ = 1;
        uint32_t left = 0;
        for (int x = 0; x < width; ++x) {
            const uint32_t colour = colours[row[x]];
            const uint32_t sub = ((colour | highs) - (left & ~highs)) ^ ((colour ^ ~left) & highs);
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
            std::memcpy(put, &sub, 4);  // red first; the fourth byte is overwritten next
#else
            put[0] = static_cast<uint8_t>(sub);
            put[1] = static_cast<uint8_t>(sub >> 8);
            put[2] = static_cast<uint8_t>(sub >> 16);
#endif
            put += 3;
            left = colour;
        }
    }
    // The file in one block: the signature, IHDR, then IDAT's data packed in place.
    std::string out = "\x89PNG\r\n\x1a\n";
    out.reserve(8 + 25 + 12 + size + size / 1000 + 64 + 12);
    out.append(8, '\0');
    put32(out, static_cast<uint32_t>(width));
    put32(out, static_cast<uint32_t>(height));
    out.append("\x08\x02\x00\x00\x00", 5);  // 8 bits, RGB, deflate, no filter, no interlace
    out.append(4, '\0');
    closeChunk(out, 8, "IHDR", 13);
    const size_t idat = out.size();
    out.append(8, '\0');
    if (!packRows(raw.get(), size, packing, out)) return std::string();
    const size_t packed = out.size() - idat - 8;
    out.append(4, '\0');
    closeChunk(out, idat, "IDAT", packed);
    const size_t end = out.size();
    out.append(12, '\0');
    closeChunk(out, end, "IEND", 0);
    return out;
}

bool writePng(const std::string& path, const uint8_t* pixels, int width, int height, int pitch,
              const Colour* palette) {
    std::string bytes = encodePng(pixels, width, height, pitch, palette);
    if (bytes.empty()) return false;
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // Buffered bytes may reach the disk only at fclose, so its result counts as well.
    return std::fclose(f) == 0 && ok;
}

}  // namespace platform
