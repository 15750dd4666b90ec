// The sound bank over a fake sound device, and the RIFF walk on damaged resources.
#include "audio/sound_bank.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/support/fixture_resources.h"

namespace {

// Stands in for the sound device and records the calls a bank makes instead of playing anything.
// Voices are numbered from 0 in the order they are made, so a test can compare plain lists such as
// {0, 1, 2}.
class FakeSoundDevice : public platform::SoundDevice {
public:
    // What open() will answer. It has to be set before the bank is built, since hasDevice() is
    // asked right after construction.
    bool opens = true;
    bool isOpen = false;
    int closes = 0;
    std::vector<std::vector<uint8_t>> voiceSamples;  // what each voice was made from
    std::vector<int> voiceTags;
    std::vector<int> plays, stops, destroyed;

    bool open() override { return isOpen = opens; }
    void close() override {
        isOpen = false;
        ++closes;
    }
    // The samples are copied, so a check made later does not depend on the resource's memory. The
    // number returned is the index into both voiceSamples and voiceTags: the first call returns 0.
    int createVoice(int tag, const uint8_t* samples, size_t count) override {
        voiceSamples.emplace_back(samples, samples + count);
        voiceTags.push_back(tag);
        return static_cast<int>(voiceTags.size()) - 1;
    }
    void destroyVoice(int voice) override { destroyed.push_back(voice); }
    bool play(int voice) override {
        plays.push_back(voice);
        return true;
    }
    void stop(int voice) override { stops.push_back(voice); }
    void setVolume(int) override {}
};

// Lowest byte first, as RIFF stores its sizes: 0x01020304 becomes 04 03 02 01.
std::vector<uint8_t> le32(uint32_t v) {
    return {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16),
            static_cast<uint8_t>(v >> 24)};
}

// A RIFF file from its chunks; riffSize -1 gives the honest size.
std::vector<uint8_t> riff(const std::vector<std::pair<std::string, std::vector<uint8_t>>>& chunks,
                          int64_t riffSize = -1, const std::vector<int64_t>& sizes = {}) {
    // The four zero bytes at offset 4 hold the place of the RIFF size, which is known only once
    // the chunks are in.
    std::vector<uint8_t> out = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E'};
    for (size_t i = 0; i < chunks.size(); ++i) {
        out.insert(out.end(), chunks[i].first.begin(), chunks[i].first.end());
        // An entry in sizes changes just the size the chunk header claims, not the bytes that
        // follow it. A negative or absent entry keeps the real size.
        uint32_t size = i < sizes.size() && sizes[i] >= 0
                            ? static_cast<uint32_t>(sizes[i])
                            : static_cast<uint32_t>(chunks[i].second.size());
        std::vector<uint8_t> s = le32(size);
        out.insert(out.end(), s.begin(), s.end());
        out.insert(out.end(), chunks[i].second.begin(), chunks[i].second.end());
        // RIFF chunks start at even offsets. The pad byte is not counted in the chunk's own size
        // but does count towards the RIFF size.
        if (chunks[i].second.size() & 1) out.push_back(0);
    }
    // The RIFF size leaves out the first 8 bytes, so a file with no chunks gets 12 - 8 = 4.
    uint32_t total =
        riffSize < 0 ? static_cast<uint32_t>(out.size() - 8) : static_cast<uint32_t>(riffSize);
    std::vector<uint8_t> t = le32(total);
    std::copy(t.begin(), t.end(), out.begin() + 4);
    return out;
}

// Round brackets matter here: sixteen bytes of value 1, not the two bytes 16 and 1.
const std::vector<uint8_t> Fmt(16, 1);
// Five is an odd length, so riff() adds a pad byte after these samples.
const std::vector<uint8_t> Samples = {10, 20, 30, 40, 50};

TEST(ReadWaveSamples, WalksChunksAndStaysInsideTheResource) {
    // With fmt and data the file has 12 + 24 + 14 = 50 bytes and the samples start at 44, leaving
    // 6: a claimed size of 6 takes in the pad byte, 7 is refused. A fmt size of 0xFFFFFFFE added
    // to offset 20 in 32 bits would wrap to 18 and step backwards. A RIFF size of 28 ends at
    // offset 36, just where the data chunk starts.
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        bool found;
        std::vector<uint8_t> samples;
    } cases[] = {
        {"plain", riff({{"fmt ", Fmt}, {"data", Samples}}), true, Samples},
        {"odd chunk padded before data",
         riff({{"fmt ", Fmt}, {"LIST", {1, 2, 3}}, {"data", Samples}}), true, Samples},
        {"data before fmt", riff({{"data", Samples}, {"fmt ", Fmt}}), true, Samples},
        {"first data chunk wins", riff({{"data", {7}}, {"data", Samples}}), true, {7}},
        {"no data chunk", riff({{"fmt ", Fmt}, {"LIST", {1, 2}}}), false, {}},
        {"data size past the end",
         riff({{"fmt ", Fmt}, {"data", Samples}}, -1, {-1, 7}),
         false,
         {}},
        {"data size up to the pad byte",
         riff({{"fmt ", Fmt}, {"data", Samples}}, -1, {-1, 6}),
         true,
         {10, 20, 30, 40, 50, 0}},
        {"data size huge",
         riff({{"fmt ", Fmt}, {"data", Samples}}, -1, {-1, 0xFFFFFFFF}),
         false,
         {}},
        {"fmt size wraps past the end",
         riff({{"fmt ", Fmt}, {"data", Samples}}, -1, {0xFFFFFFFE}),
         false,
         {}},
        {"data outside the RIFF size",
         riff({{"fmt ", Fmt}, {"data", Samples}}, 4 + 8 + 16),
         false,
         {}},
        {"RIFF size beyond the resource", riff({{"data", Samples}}, 0xFFFFFFF0), true, Samples},
        {"empty data chunk", riff({{"data", {}}}), true, {}},
        {"header only", riff({}), false, {}},
        {"too short for the header", {'R', 'I', 'F', 'F', 4, 0, 0, 0, 'W', 'A', 'V'}, false, {}},
        {"chunk header cut short",
         {'R', 'I', 'F', 'F', 20, 0, 0, 0, 'W', 'A', 'V', 'E', 'd', 'a', 't', 'a', 1},
         false,
         {}},
    };
    for (const Case& c : cases) {
        const uint8_t* samples = nullptr;
        // None of the cases has 99 samples, so a count left unset cannot pass for a right one.
        size_t count = 99;
        bool found = readWaveSamples(c.bytes.data(), c.bytes.size(), &samples, &count);
        EXPECT_EQ(found, c.found) << c.name;
        // Without a find on both sides there is nothing to compare, and samples may still be null.
        if (!found || !c.found) continue;
        EXPECT_EQ(std::vector<uint8_t>(samples, samples + count), c.samples) << c.name;
        // The result points into the resource itself, so both of its ends have to lie within those
        // bytes.
        EXPECT_GE(samples, c.bytes.data()) << c.name;
        EXPECT_LE(samples + count, c.bytes.data() + c.bytes.size()) << c.name;
    }
    const uint8_t* samples = nullptr;
    size_t count = 0;
    // A null resource is refused even when the size given with it is not zero.
    EXPECT_FALSE(readWaveSamples(nullptr, 100, &samples, &count));
}

// The banks are locals of the test bodies, so they are destroyed before device and can still call
// it from their destructor.
class SoundBankTest : public ::testing::Test {
protected:
    FakeSoundDevice device;
    FixtureResources resources;
};

TEST_F(SoundBankTest, PlaysByIdAndIgnoresUnknownIds) {
    resources.addWave(174, {1, 2, 3});
    resources.addWave(175, {4, 5});
    SoundBank bank(&device);
    ASSERT_TRUE(bank.hasDevice());
    bank.load(174, 1);
    bank.load(175, 1);
    // Stops the test on a mismatch, because the next lines index voiceSamples directly.
    ASSERT_EQ(device.voiceTags, (std::vector<int>{174, 175}));
    EXPECT_EQ(device.voiceSamples[0], (std::vector<uint8_t>{1, 2, 3}));
    EXPECT_EQ(device.voiceSamples[1], (std::vector<uint8_t>{4, 5}));
    bank.play(175);
    bank.play(999);
    bank.play(174);
    // 175 was loaded second and so has voice 1, while 999 was not loaded and adds no entry.
    EXPECT_EQ(device.plays, (std::vector<int>{1, 0}));
}

TEST_F(SoundBankTest, SecondPlayRestartsTheSameVoice) {
    resources.addWave(180, {9, 9});
    SoundBank bank(&device);
    bank.load(180, 1);
    bank.play(180);
    bank.play(180);
    EXPECT_EQ(device.plays, (std::vector<int>{0, 0}));
    EXPECT_EQ(device.voiceTags.size(), 1u) << "no second voice layers over the first";
}

TEST_F(SoundBankTest, VoicesTakeTurns) {
    resources.addWave(185, {1});
    SoundBank bank(&device);
    // The last argument is the number of voices: three are made for one resource, and the fourth
    // play comes round to voice 0 again.
    bank.load(185, 3);
    for (int i = 0; i < 4; ++i) bank.play(185);
    EXPECT_EQ(device.plays, (std::vector<int>{0, 1, 2, 0}));
}

TEST_F(SoundBankTest, StopAllStopsEveryVoiceAndTheEndReleasesThem) {
    resources.addWave(176, {1});
    resources.addWave(177, {2});
    {
        // The inner block ends the bank's life before the checks below look at what its destructor
        // did.
        SoundBank bank(&device);
        bank.load(176, 1);
        bank.load(177, 2);
        bank.stopAll();
        // One voice for 176 and two for 177 give the numbers 0, 1 and 2.
        EXPECT_EQ(device.stops, (std::vector<int>{0, 1, 2}));
        // Emptied so that the stops seen after the block can only come from the destructor.
        device.stops.clear();
    }
    EXPECT_EQ(device.stops, (std::vector<int>{0, 1, 2})) << "the bank stops before it goes";
    EXPECT_EQ(device.destroyed, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(device.closes, 1);
}

TEST_F(SoundBankTest, WithoutADeviceNothingHappens) {
    resources.addWave(174, {1, 2});
    device.opens = false;
    SoundBank bank(&device);
    EXPECT_FALSE(bank.hasDevice());
    bank.load(174, 1);
    bank.play(174);
    bank.stopAll();
    EXPECT_TRUE(device.voiceTags.empty());
    EXPECT_TRUE(device.plays.empty());
    // A null device is handled like one that does not open.
    SoundBank none(nullptr);
    none.load(174, 1);
    none.play(174);
    EXPECT_FALSE(none.hasDevice());
}

TEST_F(SoundBankTest, HoldsThirtyEffects) {
    // One resource more than the bank holds, so the last load fails for lack of room and not for
    // lack of a sound.
    for (int id = 300; id < 300 + SoundBank::Capacity + 1; ++id) resources.addWave(id, {1});
    SoundBank bank(&device);
    for (int id = 300; id < 300 + SoundBank::Capacity + 1; ++id) bank.load(id, 1);
    EXPECT_EQ(device.voiceTags.size(), static_cast<size_t>(SoundBank::Capacity));
    bank.play(300 + SoundBank::Capacity);
    EXPECT_TRUE(device.plays.empty()) << "the thirty-first effect was never loaded";
    bank.play(300 + SoundBank::Capacity - 1);
    EXPECT_EQ(device.plays, (std::vector<int>{SoundBank::Capacity - 1}));
}

// 190 has no data chunk, 191 claims 1000 bytes, 192 is shorter than a header and 9999 does not
// exist. 193 is a valid file, but its empty data chunk gives no voice either. 194 therefore gets
// voice 0.
TEST_F(SoundBankTest, BrokenResourcesAreLeftOut) {
    resources.addRaw(platform::ResourceType::Wave, 190, riff({{"fmt ", Fmt}}));
    resources.addRaw(platform::ResourceType::Wave, 191, riff({{"data", Samples}}, -1, {1000}));
    resources.addRaw(platform::ResourceType::Wave, 192, {'R', 'I', 'F'});
    resources.addRaw(platform::ResourceType::Wave, 193, riff({{"data", {}}}));
    resources.addWave(194, {5, 6});
    SoundBank bank(&device);
    for (int id : {190, 191, 192, 193, 9999, 194}) bank.load(id, 1);
    EXPECT_EQ(device.voiceTags, (std::vector<int>{194}));
    for (int id : {190, 191, 192, 193, 9999, 194}) bank.play(id);
    EXPECT_EQ(device.plays, (std::vector<int>{0}));
}

TEST_F(SoundBankTest, SampleIsCopiedOutOfTheResource) {
    resources.addWave(198, {3, 1, 4, 1, 5});
    SoundEffect effect(&device, 198, 1);
    ASSERT_TRUE(effect.isLoaded());
    EXPECT_EQ(effect.resourceId(), 198);
    EXPECT_EQ(device.voiceSamples.at(0), (std::vector<uint8_t>{3, 1, 4, 1, 5}));
    // 0x10000 + 198 is 65734, whose low 16 bits are 198 again.
    SoundEffect wide(&device, 0x10000 + 198, 1);
    EXPECT_EQ(wide.resourceId(), 198) << "only the low 16 bits name the resource";
}

}  // namespace
