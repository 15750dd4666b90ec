/*
 * Times a standard MIDI file by reading it once from front to back. The header gives the track
 * count and the time unit, then each track is walked event by event. All tracks share one tempo
 * list, one latest end tick and one table of channel use, so tempo changes found in one track
 * apply to the whole file. Only after the last track is the end tick turned into milliseconds.
 * Both public functions run this same walk, one keeping the time and the other the channel table;
 * a walk that returns 0 gives 0 from either.
 */
#include "platform/sdl/midi_length.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace platform {
namespace {

struct TempoChange {
    uint64_t tick;
    uint32_t microsPerQuarter;
};

class Reader {
public:
    Reader(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    // Subtracts rather than adding n to pos_, so a huge length taken from the file cannot wrap
    // round and pass. The reads and skips below rely on this check.
    bool has(size_t n) const { return pos_ <= size_ && n <= size_ - pos_; }
    size_t pos() const { return pos_; }
    bool skip(size_t n) {
        if (!has(n)) return false;
        pos_ += n;
        return true;
    }
    bool byte(uint8_t& out) {
        if (!has(1)) return false;
        out = data_[pos_++];
        return true;
    }
    bool big(int bytes, uint32_t& out) {
        if (!has(static_cast<size_t>(bytes))) return false;
        out = 0;
        for (int i = 0; i < bytes; ++i) out = out << 8 | data_[pos_++];
        return true;
    }
    // A variable-length quantity: at most four bytes of seven bits.
    bool varLength(uint32_t& out) {
        out = 0;
        for (int i = 0; i < 4; ++i) {
            uint8_t b;
            if (!byte(b)) return false;
            out = out << 7 | (b & 0x7F);
            if (!(b & 0x80)) return true;
        }
        return false;
    }
    // Moves on only when the four bytes match.
    bool tag(const char* name) {
        if (!has(4) || std::memcmp(data_ + pos_, name, 4) != 0) return false;
        pos_ += 4;
        return true;
    }

private:
    const uint8_t* data_;
    size_t size_;
    size_t pos_ = 0;
};

// Walks one track; false when it is broken before its end.
struct ChannelUse {
    // UINT64_MAX stands for never seen, so taking the minimum works from the first event, and a
    // missing program change compares as later than any note.
    uint64_t firstNote = UINT64_MAX;
    uint64_t firstProgram = UINT64_MAX;
};

bool readTrack(const uint8_t* data, size_t size, std::vector<TempoChange>& tempos,
               uint64_t& endTick, ChannelUse* channels) {
    Reader r(data, size);
    uint64_t tick = 0;
    uint8_t status = 0;
    while (r.has(1)) {
        uint32_t delta;
        if (!r.varLength(delta)) return false;
        // Deltas count from the previous event in the same track, so the running sum is the
        // absolute tick.
        tick += delta;
        uint8_t b;
        if (!r.byte(b)) return false;
        if (b == 0xFF) {
            uint8_t type;
            uint32_t length;
            if (!r.byte(type) || !r.varLength(length)) return false;
            if (type == 0x51 && length == 3) {
                uint32_t micros;
                if (!r.big(3, micros)) return false;
                // A tempo of zero is dropped, leaving the previous one in force.
                if (micros > 0) tempos.push_back({tick, micros});
            } else if (!r.skip(length)) {
                return false;
            }
            if (type == 0x2F) break;  // end of track
            continue;
        }
        if (b == 0xF0 || b == 0xF7) {
            uint32_t length;
            if (!r.varLength(length) || !r.skip(length)) return false;
            continue;
        }
        uint8_t bytes[2] = {0, 0};
        size_t have = 0;
        if (b & 0x80) {
            if (b >= 0xF0) return false;  // no other system messages belong in a file
            status = b;
        } else {
            if (!status) return false;  // running status with nothing to run on
            // Under running status the byte just read is already the first data byte.
            bytes[have++] = b;
        }
        // Program change (0xC0) and channel pressure (0xD0) carry one data byte, the other channel
        // messages two.
        const size_t dataBytes = (status & 0xE0) == 0xC0 ? 1 : 2;
        while (have < dataBytes)
            if (!r.byte(bytes[have++])) return false;
        ChannelUse& use = channels[status & 0x0F];
        // A note-on with velocity 0 is a note-off, so it does not count as playing.
        if ((status & 0xF0) == 0x90 && bytes[1] > 0) use.firstNote = std::min(use.firstNote, tick);
        if ((status & 0xF0) == 0xC0) use.firstProgram = std::min(use.firstProgram, tick);
    }
    endTick = std::max(endTick, tick);
    return true;
}

}  // namespace

namespace {

uint32_t walk(const uint8_t* data, size_t size, ChannelUse* channels) {
    if (!data) return 0;
    Reader r(data, size);
    uint32_t headerLength, format, tracks, division;
    if (!r.tag("MThd") || !r.big(4, headerLength) || headerLength < 6 || !r.big(2, format) ||
        !r.big(2, tracks) || !r.big(2, division) || !r.skip(headerLength - 6))
        return 0;
    if (format > 2 || tracks == 0 || division == 0) return 0;

    std::vector<TempoChange> tempos;
    uint64_t endTick = 0;
    for (uint32_t t = 0; t < tracks; ++t) {
        uint32_t length;
        if (!r.tag("MTrk") || !r.big(4, length) || !r.has(length)) return 0;
        if (!readTrack(data + r.pos(), length, tempos, endTick, channels)) return 0;
        // Goes by the declared length, so anything after the track's end event is passed over.
        r.skip(length);
    }

    double micros = 0;
    if (division & 0x8000) {
        // Frames per second and ticks per frame: no tempo applies.
        int frames = -static_cast<int8_t>(division >> 8);
        int ticksPerFrame = static_cast<int>(division & 0xFF);
        if (frames <= 0 || ticksPerFrame == 0) return 0;
        micros = static_cast<double>(endTick) * 1e6 / (frames * ticksPerFrame);
    } else {
        // Changes were gathered track by track, so they need ordering by tick. Being stable, the
        // sort lets the last one read win at a shared tick.
        std::stable_sort(
            tempos.begin(), tempos.end(),
            [](const TempoChange& a, const TempoChange& b) { return a.tick < b.tick; });
        uint64_t tick = 0;
        uint32_t tempo = 500000;  // 120 beats a minute until the file says otherwise
        for (const TempoChange& change : tempos) {
            if (change.tick >= endTick) break;
            // With division 480, a change to 250000 at tick 480 and the end at 960, this adds
            // 500000 and the final stretch 250000: 750 ms.
            micros += static_cast<double>(change.tick - tick) * tempo / division;
            tick = change.tick;
            tempo = change.microsPerQuarter;
        }
        micros += static_cast<double>(endTick - tick) * tempo / division;
    }
    // The half rounds to the nearest millisecond; a time too long for 32 bits counts as untimed.
    double ms = micros / 1000.0 + 0.5;
    if (ms >= 4294967295.0) return 0;
    return static_cast<uint32_t>(ms);
}

}  // namespace

uint32_t midiLengthMs(const uint8_t* data, size_t size) {
    ChannelUse channels[16];
    return walk(data, size, channels);
}

uint16_t midiChannelsOnFirstPreset(const uint8_t* data, size_t size) {
    ChannelUse channels[16];
    if (!walk(data, size, channels)) return 0;
    uint16_t mask = 0;
    for (int c = 0; c < 16; ++c)
        if (channels[c].firstNote != UINT64_MAX && channels[c].firstProgram > channels[c].firstNote)
            mask = static_cast<uint16_t>(mask | 1u << c);
    return mask;
}

}  // namespace platform
