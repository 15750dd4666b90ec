/*
 * Builds bitmap and wave resources in memory and serves them in place of the game's own while a
 * FixtureResources object lives. The constructor installs the object as the resource table and the
 * destructor clears it. The add functions store finished bytes under type and id, and find answers
 * from those or falls back to the game's resources.
 */
#include "tests/support/fixture_resources.h"

#include <algorithm>
#include <cstring>

namespace {

void put16(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    b[at] = v & 0xFF;
    b[at + 1] = (v >> 8) & 0xFF;
}
void put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = (v >> (8 * i)) & 0xFF;
}

}  // namespace

// `pixels` holds palette indices, top row first, and must have at least width * height of them.
std::vector<uint8_t> makeBitmapResource(int width, int height, const std::vector<uint8_t>& pixels) {
    // Rows are padded to a multiple of 4 bytes: a width of 5 gives a stride of 8.
    const unsigned stride = (static_cast<unsigned>(width) + 3) & ~3u;
    std::vector<uint8_t> b(40 + 1024 + stride * height, 0);
    put32(b, 0, 40);
    put32(b, 4, static_cast<uint32_t>(width));
    put32(b, 8, static_cast<uint32_t>(height));
    put16(b, 12, 1);
    put16(b, 14, 8);
    put32(b, 16, 0);
    put32(b, 20, stride * height);
    platform::ResourceData palette;
    bool haveGamePalette = platform::findResource(platform::ResourceType::Bitmap, 102, palette) &&
                           palette.size >= 40 + 1024;
    for (int i = 0; i < 256; ++i) {
        uint8_t* q = &b[40 + 4 * i];
        if (haveGamePalette) {
            std::memcpy(q, palette.data + 40 + 4 * i, 4);
        } else {
            // Without a usable palette, index i becomes grey level i.
            q[0] = q[1] = q[2] = static_cast<uint8_t>(i);
            q[3] = 0;
        }
    }
    for (int row = 0; row < height; ++row) {
        // Rows are stored bottom up: with height 3, row 0 goes to stored row 2.
        const int stored = height - 1 - row;
        for (int col = 0; col < width; ++col)
            b[40 + 1024 + stored * stride + col] = pixels[static_cast<size_t>(row) * width + col];
    }
    return b;
}

FixtureResources::FixtureResources() { platform::setResourceTable(this); }

FixtureResources::~FixtureResources() { platform::setResourceTable(nullptr); }

void FixtureResources::addBitmap(int id, int width, int height,
                                 const std::vector<uint8_t>& pixels) {
    entries_[{static_cast<int>(platform::ResourceType::Bitmap), id}] =
        makeBitmapResource(width, height, pixels);
}

void FixtureResources::addSolidBitmap(int id, int width, int height, uint8_t index) {
    addBitmap(id, width, height, std::vector<uint8_t>(static_cast<size_t>(width) * height, index));
}

void FixtureResources::addRaw(platform::ResourceType type, int id, std::vector<uint8_t> bytes) {
    entries_[{static_cast<int>(type), id}] = std::move(bytes);
}

void FixtureResources::addWave(int id, const std::vector<uint8_t>& samples, uint32_t sampleRate) {
    // An odd sample count gets one zero pad byte: 3 samples make 48 bytes, while the data size
    // written below stays 3.
    std::vector<uint8_t> b(44 + samples.size() + (samples.size() & 1), 0);
    std::copy_n("RIFF", 4, b.data());
    put32(b, 4, static_cast<uint32_t>(b.size() - 8));
    std::copy_n("WAVEfmt ", 8, b.data() + 8);
    put32(b, 16, 16);
    put16(b, 20, 1);
    put16(b, 22, 1);
    put32(b, 24, sampleRate);
    put32(b, 28, sampleRate);
    put16(b, 32, 1);
    put16(b, 34, 8);
    std::copy_n("data", 4, b.data() + 36);
    put32(b, 40, static_cast<uint32_t>(samples.size()));
    std::copy(samples.begin(), samples.end(), b.begin() + 44);
    addRaw(platform::ResourceType::Wave, id, std::move(b));
}

bool FixtureResources::find(platform::ResourceType type, int id,
                            platform::ResourceData& out) const {
    auto it = entries_.find({static_cast<int>(type), id});
    if (it == entries_.end()) {
        // Fall through to the game's own resources.
        platform::setResourceTable(nullptr);
        // With this table still installed, the lookup would come back into find and never end.
        bool found = platform::findResource(type, id, out);
        platform::setResourceTable(this);
        return found;
    }
    // The caller gets a pointer into entries_, valid only until that entry is replaced or the
    // fixture is destroyed.
    out.data = it->second.data();
    out.size = it->second.size();
    return true;
}
