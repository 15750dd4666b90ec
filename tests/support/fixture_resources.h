#pragma once
// Resources made by a test: small bitmaps and sounds installed in place of the embedded
// table for as long as the object lives. Ids not registered fall through to the embedded
// table, so a test can mix its own pictures with the game's.
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "platform/resources.h"

class FixtureResources : public platform::ResourceTable {
public:
    FixtureResources();
    ~FixtureResources() override;

    // An 8-bit bitmap in resource form (info header, the game palette's colour table if
    // the embedded bitmap 102 exists, else greys; rows stored bottom-up). pixels holds
    // width x height indices, top row first.
    void addBitmap(int id, int width, int height, const std::vector<uint8_t>& pixels);
    // A bitmap of one colour with a frame of another (e.g. key around an opaque block).
    void addSolidBitmap(int id, int width, int height, uint8_t index);
    // Raw bytes, for malformed resources.
    void addRaw(platform::ResourceType type, int id, std::vector<uint8_t> bytes);
    // A RIFF WAVE of 8-bit mono samples.
    void addWave(int id, const std::vector<uint8_t>& samples, uint32_t sampleRate = 22050);

    bool find(platform::ResourceType type, int id, platform::ResourceData& out) const override;

private:
    std::map<std::pair<int, int>, std::vector<uint8_t>> entries_;
};

// The bytes of an 8-bit bitmap resource (no file header), for tests that damage them.
std::vector<uint8_t> makeBitmapResource(int width, int height, const std::vector<uint8_t>& pixels);
