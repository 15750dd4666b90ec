// The length of a MIDI file, which ends each pass of a looping tune, and the window icon's
// reader: the plain parts of the SDL backend.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/sdl/icon_image.h"
#include "platform/sdl/midi_length.h"

namespace {

using Bytes = std::vector<uint8_t>;

// The lowest n bytes of v, highest first, as MIDI files store numbers: big(480, 2) gives 01 E0.
// Higher bytes are dropped.
Bytes big(uint32_t v, int n) {
    Bytes out;
    for (int i = n - 1; i >= 0; --i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
    return out;
}

// The left side is a copy, so shared pieces such as NoteOn stay unchanged when a file is built
// from them.
Bytes operator+(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// A MIDI variable-length number: seven bits a byte, the top bit set on all but the last. 960 is 7
// * 128 + 64, so it becomes 87 40; 0 skips the loop and stays one zero byte.
Bytes delta(uint32_t ticks) {
    Bytes out = {static_cast<uint8_t>(ticks & 0x7F)};
    while (ticks >>= 7) out.insert(out.begin(), static_cast<uint8_t>((ticks & 0x7F) | 0x80));
    return out;
}

// Microseconds per beat in three bytes: 500000, or 07 A1 20, is half a second.
Bytes tempo(uint32_t micros) { return Bytes{0xFF, 0x51, 3} + big(micros, 3); }
// Like the notes below, this holds no delta time, so a delta has to come before it in a track.
const Bytes EndOfTrack = {0xFF, 0x2F, 0};
const Bytes NoteOn = {0x90, 60, 100};
const Bytes NoteOff = {0x80, 60, 0};

// The length is counted from the events and so always fits them; a case that needs a wrong length
// cuts the finished bytes instead.
Bytes track(const Bytes& events) {
    return Bytes{'M', 'T', 'r', 'k'} + big(static_cast<uint32_t>(events.size()), 4) + events;
}
// The track count is written as given, whatever follows, which lets a case promise more tracks
// than it has.
Bytes header(int format, int tracks, int division) {
    return Bytes{'M', 'T', 'h', 'd'} + big(6, 4) + big(format, 2) + big(tracks, 2) +
           big(division, 2);
}

// Time is ticks / division * tempo. With no tempo event a beat lasts 500 ms, so 960 ticks at 480 a
// beat make 1000 ms; with the change halfway, one beat of 500 and one of 250 make 750.
TEST(MidiLength, FromTicksAndTempo) {
    struct Case {
        const char* name;
        Bytes file;
        uint32_t ms;
    } cases[] = {
        {"120 beats a minute until told otherwise",
         header(0, 1, 480) +
             track(delta(0) + NoteOn + delta(960) + NoteOff + delta(0) + EndOfTrack),
         1000},
        {"tempo change halfway",
         header(0, 1, 480) +
             track(delta(0) + tempo(500000) + delta(480) + tempo(250000) + delta(480) + EndOfTrack),
         750},
        {"end of track after the last note counts",
         header(0, 1, 480) +
             track(delta(0) + NoteOn + delta(480) + NoteOff + delta(480) + EndOfTrack),
         1000},
        {"running status and one-byte messages",
         header(0, 1, 96) +
             track(delta(0) + Bytes{0x90, 60, 100} + delta(48) + Bytes{60, 0} + delta(0) +
                   Bytes{0xC0, 5} + delta(48) + Bytes{0xD0, 9} + delta(0) + EndOfTrack),
         500},
        {"sysex and text skipped",
         header(0, 1, 480) + track(delta(0) + Bytes{0xF0, 3, 1, 2, 0xF7} + delta(0) +
                                   Bytes{0xFF, 0x01, 2, 'h', 'i'} + delta(480) + EndOfTrack),
         500},
        {"longest track of a type-1 file, timed by the first track's tempo",
         header(1, 2, 480) + track(delta(0) + tempo(1000000) + delta(0) + EndOfTrack) +
             track(delta(0) + NoteOn + delta(1440) + NoteOff + delta(0) + EndOfTrack),
         3000},
        {"a tempo after the end changes nothing",
         header(0, 1, 480) + track(delta(0) + tempo(500000) + delta(480) + EndOfTrack) + Bytes{},
         500},
        {"bytes after the end of track are ignored",
         header(0, 1, 480) + track(delta(480) + EndOfTrack + Bytes{0x00, 0x99}), 500},
        {"no end of track: the last event ends it",
         header(0, 1, 480) + track(delta(0) + NoteOn + delta(240) + NoteOff), 250},
        {"frames per second instead of beats",
         header(0, 1, 0xE728) + track(delta(2000) + EndOfTrack), 2000},  // 25 fps x 40 ticks
    };
    for (const Case& c : cases)
        EXPECT_EQ(platform::midiLengthMs(c.file.data(), c.file.size()), c.ms) << c.name;
}

TEST(MidiLength, BrokenFilesCannotBeTimed) {
    // One beat, timed first to show that the copies cut from it below fail because of the cut.
    // Zero is the answer for a file that cannot be timed.
    Bytes good = header(0, 1, 480) + track(delta(480) + EndOfTrack);
    ASSERT_EQ(platform::midiLengthMs(good.data(), good.size()), 500u);
    struct Case {
        const char* name;
        Bytes file;
    } cases[] = {
        {"empty", {}},
        {"not a MIDI file", Bytes{'R', 'I', 'F', 'F'} + Bytes(20, 0)},
        {"header cut short", Bytes(good.begin(), good.begin() + 10)},
        {"track longer than the file", Bytes(good.begin(), good.end() - 2)},
        {"fewer tracks than the header says", header(0, 2, 480) + track(delta(480) + EndOfTrack)},
        {"no tracks", header(0, 0, 480)},
        {"zero division", header(0, 1, 0) + track(delta(480) + EndOfTrack)},
        {"running status with nothing to run on",
         header(0, 1, 480) + track(delta(0) + Bytes{60, 100})},
        {"event cut short", header(0, 1, 480) + track(delta(0) + Bytes{0x90, 60})},
        {"endless delta", header(0, 1, 480) + track(Bytes{0x81, 0x81, 0x81, 0x81, 0x01})},
        {"meta longer than its track",
         header(0, 1, 480) + track(delta(0) + Bytes{0xFF, 0x01, 50, 'x'})},
    };
    for (const Case& c : cases)
        EXPECT_EQ(platform::midiLengthMs(c.file.data(), c.file.size()), 0u) << c.name;
    // The size claims 100 bytes, so the null pointer has to be noticed by itself.
    EXPECT_EQ(platform::midiLengthMs(nullptr, 100), 0u);
}

// An .ico with 32-bit entries of the given widths; every pixel's blue byte is its row
// counted from the top, so the flip is visible.
Bytes icon(const std::vector<int>& widths, int badEntry = -1) {
    // Lowest byte first, the reverse of big(), because icon files are little-endian.
    auto le = [](uint32_t v, int n) {
        Bytes out;
        for (int i = 0; i < n; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
        return out;
    };
    Bytes dir = le(0, 2) + le(1, 2) + le(static_cast<uint32_t>(widths.size()), 2);
    Bytes images;
    // Image data starts after the 6-byte header and 16 bytes for each entry: at 54 for three
    // widths.
    size_t offset = 6 + 16 * widths.size();
    for (size_t i = 0; i < widths.size(); ++i) {
        int w = widths[i];
        // The height field is twice the width because an icon's bitmap counts its mask rows too,
        // though no mask is added here. A bad entry says 24 bits only in this header; its
        // directory entry still says 32.
        Bytes dib = le(40, 4) + le(w, 4) + le(2 * w, 4) + le(1, 2) +
                    le(static_cast<int>(i) == badEntry ? 24 : 32, 2) + le(0, 4) + Bytes(20, 0);
        // Bitmap rows are stored bottom first, so the row with blue 0, the top one, is written
        // last.
        for (int y = w - 1; y >= 0; --y)
            for (int x = 0; x < w; ++x)
                dib = dib + Bytes{static_cast<uint8_t>(y), 0, static_cast<uint8_t>(w), 255};
        // The offset uses the size of images before this bitmap is added, so this has to come
        // before the append below. Width and height get one byte each, which keeps test widths
        // under 256.
        dir = dir + Bytes{static_cast<uint8_t>(w), static_cast<uint8_t>(w), 0, 0} + le(1, 2) +
              le(32, 2) + le(static_cast<uint32_t>(dib.size()), 4) +
              le(static_cast<uint32_t>(offset + images.size()), 4);
        images = images + dib;
    }
    return dir + images;
}

// Each case asks for 48. With entry 1 of 16, 48 and 24 unreadable, the reader has to pass over it
// and settle for 24, the widest left.
TEST(IconImage, PicksTheWantedSizeElseTheWidest) {
    struct Case {
        const char* name;
        Bytes file;
        bool found;
        int width;
    } cases[] = {
        {"wanted size present", icon({16, 48, 32}), true, 48},
        {"wanted size missing", icon({16, 32}), true, 32},
        {"wanted entry unreadable", icon({16, 48, 24}, 1), true, 24},
        {"no entries", icon({}), false, 0},
        {"not an icon", Bytes(64, 7), false, 0},
        {"cut short",
         [] {
             Bytes b = icon({48});
             // Of 9278 bytes 4639 stay: the directory and bitmap header are whole, but the pixels
             // run out.
             b.resize(b.size() / 2);
             return b;
         }(),
         false, 0},
        {"directory past the end",
         [] {
             Bytes b = icon({48});
             // The count becomes 65535 entries, over a million bytes of directory in a file of
             // 9278.
             b[4] = b[5] = 0xFF;
             return b;
         }(),
         false, 0},
    };
    for (const Case& c : cases) {
        platform::IconImage image;
        EXPECT_EQ(platform::readIconImage(c.file.data(), c.file.size(), 48, image), c.found)
            << c.name;
        if (!c.found) continue;
        ASSERT_EQ(image.width, c.width) << c.name;
        ASSERT_EQ(image.height, c.width) << c.name;
        // Stops the test on a wrong size, before the first and last pixels are read.
        ASSERT_EQ(image.pixels.size(), static_cast<size_t>(c.width * c.width)) << c.name;
        // Top row first, BGRA bytes read as one ARGB word.
        EXPECT_EQ(image.pixels[0], 0xFF000000u | static_cast<uint32_t>(c.width) << 16) << c.name;
        // The last pixel is from the bottom row, so its blue is 47 for a width of 48; an unflipped
        // image would give 0.
        EXPECT_EQ(image.pixels.back() & 0xFF, static_cast<uint32_t>(c.width - 1)) << c.name;
    }
}

}  // namespace
