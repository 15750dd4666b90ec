#include "platform/png_writer.h"

#if DAUBRIX_HAVE_ZLIB
#include <zlib.h>
#endif

#include <cstdio>
#include <vector>

namespace platform {

namespace {

void put32(std::string& out, uint32_t v) {
    out += static_cast<char>(v >> 24);
    out += static_cast<char>(v >> 16);
    out += static_cast<char>(v >> 8);
    out += static_cast<char>(v);
}

void chunk(std::string& out, const char* type, const std::string& data) {
    put32(out, static_cast<uint32_t>(data.size()));
    std::string body = std::string(type, 4) + data;
    out += body;
    put32(out, crc32(reinterpret_cast<const uint8_t*>(body.data()), body.size()));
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

    bool pack(const std::vector<uint8_t>& raw, std::string& z) {
        if (!ready_ || deflateReset(&stream_) != Z_OK) return false;
        uLong packedSize = deflateBound(&stream_, static_cast<uLong>(raw.size()));
        z.assign(packedSize, '\0');
        stream_.next_in = const_cast<Bytef*>(raw.data());
        stream_.avail_in = static_cast<uInt>(raw.size());
        stream_.next_out = reinterpret_cast<Bytef*>(&z[0]);
        stream_.avail_out = static_cast<uInt>(packedSize);
        if (deflate(&stream_, Z_FINISH) != Z_STREAM_END) return false;
        z.resize(stream_.total_out);
        return true;
    }

private:
    z_stream stream_{};
    bool ready_ = false;
};

bool deflateRows(const std::vector<uint8_t>& raw, std::string& z) {
    thread_local Deflater deflater;
    return deflater.pack(raw, z);
}
#else
// Without zlib (the browser's build): the rows as they are, in stored deflate blocks.
bool deflateRows(const std::vector<uint8_t>& raw, std::string& z) {
    z = "\x78\x01";  // deflate, no dictionary; 0x7801 is a multiple of 31
    size_t done = 0;
    do {
        size_t n = raw.size() - done < 65535 ? raw.size() - done : 65535;
        bool last = done + n == raw.size();
        z += static_cast<char>(last ? 1 : 0);
        z += static_cast<char>(n & 0xFF);
        z += static_cast<char>(n >> 8);
        z += static_cast<char>(~n & 0xFF);
        z += static_cast<char>((~n >> 8) & 0xFF);
        z.append(reinterpret_cast<const char*>(raw.data()) + done, n);
        done += n;
    } while (done < raw.size());
    put32(z, adler32(raw.data(), raw.size()));
    return true;
}
#endif

}  // namespace

uint32_t crc32(const uint8_t* data, size_t size, uint32_t crc) {
    static uint32_t table[256];
    static bool ready = false;
    if (!ready) {
        for (uint32_t n = 0; n < 256; ++n) {
            uint32_t c = n;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            table[n] = c;
        }
        ready = true;
    }
    crc = ~crc;
    for (size_t i = 0; i < size; ++i) crc = table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

uint32_t adler32(const uint8_t* data, size_t size, uint32_t adler) {
    uint32_t a = adler & 0xFFFF, b = adler >> 16;
    for (size_t i = 0; i < size; ++i) {
        a = (a + data[i]) % 65521;
        b = (b + a) % 65521;
    }
    return (b << 16) | a;
}

std::string encodePng(const uint8_t* pixels, int width, int height, int pitch,
                      const Colour* palette) {
    if (width <= 0 || height <= 0) return std::string();
    // Each row as RGB after its filter byte, filtered by its left neighbour ("Sub": each
    // byte less the one three before it): the flat colours of the game's pictures become
    // runs of zeros, which deflate packs to a few per cent. Written in one pass into a
    // buffer sized once.
    const size_t stride = 1 + 3 * static_cast<size_t>(width);
    std::vector<uint8_t> raw(static_cast<size_t>(height) * stride);
    uint8_t* put = raw.data();
    for (int y = 0; y < height; ++y) {
        const uint8_t* row = pixels + static_cast<size_t>(y) * pitch;
        *put++ = 1;
        uint8_t red = 0, green = 0, blue = 0;
        for (int x = 0; x < width; ++x) {
            const Colour& c = palette[row[x]];
            put[0] = static_cast<uint8_t>(c.red - red);
            put[1] = static_cast<uint8_t>(c.green - green);
            put[2] = static_cast<uint8_t>(c.blue - blue);
            put += 3;
            red = c.red;
            green = c.green;
            blue = c.blue;
        }
    }
    std::string z;
    if (!deflateRows(raw, z)) return std::string();

    std::string header;
    put32(header, static_cast<uint32_t>(width));
    put32(header, static_cast<uint32_t>(height));
    header +=
        std::string("\x08\x02\x00\x00\x00", 5);  // 8 bits, RGB, deflate, no filter, no interlace

    std::string out = "\x89PNG\r\n\x1a\n";
    chunk(out, "IHDR", header);
    chunk(out, "IDAT", z);
    chunk(out, "IEND", std::string());
    return out;
}

bool writePng(const std::string& path, const uint8_t* pixels, int width, int height, int pitch,
              const Colour* palette) {
    std::string bytes = encodePng(pixels, width, height, pitch, palette);
    if (bytes.empty()) return false;
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && ok;
}

}  // namespace platform
