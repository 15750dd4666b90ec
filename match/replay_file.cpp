/*
 * Turns a Replay into one checksummed block of bytes and back, and holds the classes that fill a
 * Replay during a match and step through it afterwards. ReplayWriter folds equal frames into runs
 * and hands the result to encodeReplay, which returns an empty string rather than write something
 * inconsistent. decodeReplay checks the outer frame first (magic, format, length, checksum) and
 * only then the fields, stopping at the first problem. ReplayPlayback walks the runs and relies on
 * their lengths adding up to the frame count, which both the encoder and the decoder enforce.
 */
#include "match/replay_file.h"

#ifdef DAUBRIX_XXHASH_INLINE
#define XXH_INLINE_ALL
#endif
#include <xxhash.h>

#include <cstring>

namespace {

// Exactly eight characters with no terminating zero, so it must be used with sizeof and not as a C
// string.
const char Magic[8] = {'D', 'A', 'U', 'B', 'R', 'I', 'X', 'R'};
// Magic, format version, file length: what every format version begins with.
const std::size_t FixedHead = 8 + 2 + 4;
const std::size_t ChecksumSize = 8;

// Keeps only the low byte; the wider writers below build on it, low part first, so the byte order
// does not depend on the machine.
void put8(std::string& out, unsigned v) { out += static_cast<char>(v & 0xFF); }
void put16(std::string& out, unsigned v) {
    put8(out, v);
    put8(out, v >> 8);
}
void put32(std::string& out, uint32_t v) {
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}
void put64(std::string& out, uint64_t v) {
    put32(out, static_cast<uint32_t>(v));
    put32(out, static_cast<uint32_t>(v >> 32));
}
// Writes seven bits at a time, lowest first, with the top bit set on all but the last byte: 300
// becomes AC 02. Values below 128 take one byte.
void putVarint(std::string& out, uint32_t v) {
    while (v >= 0x80) {
        put8(out, (v & 0x7F) | 0x80);
        v >>= 7;
    }
    put8(out, v);
}

bool printable(char c) { return c >= 0x20 && c < 0x7F; }

// Commands 3 with two typed characters pack to 0x23. Commands above 15 would spill into the count,
// which is why encodeReplay refuses them before it gets here.
void encodeFrame(std::string& out, const FrameInput& in) {
    put8(out, in.turns);
    put8(out, unsigned(in.commands) | unsigned(in.typedCount) << 4);
    for (int i = 0; i < in.typedCount && i < FrameInput::MaxTyped; ++i)
        put8(out, static_cast<uint8_t>(in.typed[i]));
}

// The commands go in the low half of a byte, the typed count in the high half.
const unsigned CommandBits = 0x0F;

// Reads the file front to back; each read that would pass the end fails instead.
class Reader {
public:
    // Only borrows the data, which must outlive the reader.
    Reader(const uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    // at_ moves only after a length check, so it never passes size_ and this subtraction cannot
    // wrap.
    std::size_t left() const { return size_ - at_; }
    std::size_t at() const { return at_; }
    bool u8(uint8_t& v) {
        if (left() < 1) return false;
        v = data_[at_++];
        return true;
    }
    bool u16(uint16_t& v) {
        if (left() < 2) return false;
        v = static_cast<uint16_t>(data_[at_] | data_[at_ + 1] << 8);
        at_ += 2;
        return true;
    }
    bool u32(uint32_t& v) {
        if (left() < 4) return false;
        v = 0;
        // Goes from the highest byte down, so the first byte in the file ends up lowest.
        for (int i = 3; i >= 0; --i) v = v << 8 | data_[at_ + i];
        at_ += 4;
        return true;
    }
    bool u64(uint64_t& v) {
        uint32_t low = 0, high = 0;
        // Checked for all eight bytes up front: the two reads below then cannot fail, and a
        // refused read leaves the position where it was.
        if (left() < 8) return false;
        u32(low);
        u32(high);
        v = uint64_t(high) << 32 | low;
        return true;
    }
    // Gives a pointer into the reader's data, not a copy. A length of 0 succeeds and moves
    // nothing.
    bool bytes(std::size_t n, const uint8_t*& out) {
        if (left() < n) return false;
        out = data_ + at_;
        at_ += n;
        return true;
    }
    // LEB128, at most 5 bytes, nothing above 32 bits, no needless trailing zero groups.
    bool varint(uint32_t& v) {
        v = 0;
        for (int shift = 0; shift < 35; shift += 7) {
            uint8_t b = 0;
            if (!u8(b)) return false;
            // The fifth byte starts at bit 28, so only its low four bits fit in 32; the other
            // three value bits must be clear.
            if (shift == 28 && (b & 0x70)) return false;
            v |= uint32_t(b & 0x7F) << shift;
            // A last byte of 0 after the first adds nothing, so 81 00 is refused and the value 1
            // can only be written as 01. A lone 00 is a valid 0.
            if (!(b & 0x80)) return shift == 0 || b != 0;
        }
        // Reached when the fifth byte still says that more follow.
        return false;
    }

private:
    const uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

// Always returns false, so a caller can fill in the reason and fail in one return statement.
bool refuse(ReplayRefusal& r, ReplayProblem problem, const std::string& message) {
    r.problem = problem;
    r.message = message;
    return false;
}

bool damaged(ReplayRefusal& r, const std::string& what) {
    return refuse(r, ReplayProblem::Damaged, "damaged: " + what);
}

// Fills from the right and keeps leading zeros, so 0x1f gives fourteen zeros and then 1f, and two
// hashes in a message line up.
std::string hex64(uint64_t v) {
    static const char digits[] = "0123456789abcdef";
    std::string s(16, '0');
    for (int i = 15; i >= 0; --i, v >>= 4) s[static_cast<std::size_t>(i)] = digits[v & 15];
    return s;
}

}  // namespace

bool ReplaySettings::operator==(const ReplaySettings& o) const {
    return battleMode == o.battleMode && singleBattle == o.singleBattle &&
           winsNeeded == o.winsNeeded && std::memcmp(kinds, o.kinds, sizeof kinds) == 0;
}

uint64_t replayChecksum(const uint8_t* data, std::size_t size) { return XXH3_64bits(data, size); }

std::string encodeReplay(const Replay& r) {
    // 64 bits wide, so that large run lengths cannot wrap round to a sum that happens to equal the
    // 32-bit frame count.
    uint64_t total = 0;
    for (const ReplayRun& run : r.runs) {
        // Each of these would give bytes that decodeReplay refuses or reads differently: an empty
        // run, more characters than a frame holds, or a count or command wider than its four bits.
        if (run.length == 0 || run.input.typedCount > FrameInput::MaxTyped ||
            run.input.typedCount > 15 || (run.input.commands & ~CommandBits))
            return std::string();
        total += run.length;
    }
    // The hash count uses whole intervals only: 60 frames need 2 hashes, for frames 25 and 50,
    // while the state after frame 60 goes in finalHash.
    if (total != r.frames || r.frames > ReplayMaxFrames ||
        r.hashes.size() != r.frames / ReplayHashInterval ||
        r.gameVersion.size() > ReplayMaxGameVersion || r.start.words.empty() ||
        r.start.words.size() > ReplayMaxStartWords)
        return std::string();
    std::string out(Magic, sizeof Magic);
    out.reserve(64 + r.runs.size() * 4 + r.hashes.size() * 8);
    put16(out, ReplayFormatVersion);
    put32(out, 0);  // the length, once known
    put32(out, r.simulationVersion);
    put8(out, static_cast<unsigned>(r.gameVersion.size()));
    out += r.gameVersion;
    put8(out, r.start.kind);
    put8(out, static_cast<unsigned>(r.start.words.size()));
    for (uint32_t w : r.start.words) put32(out, w);
    put8(out, r.settings.battleMode);
    put8(out, r.settings.singleBattle);
    put8(out, r.settings.winsNeeded);
    for (uint8_t k : r.settings.kinds) put8(out, k);
    put8(out, r.enteredTable ? 1 : 0);
    put32(out, r.frames);
    // Built apart from the rest because its size in bytes must be written before it and is known
    // only once the runs are encoded.
    std::string inputs;
    inputs.reserve(r.runs.size() * 4);
    for (const ReplayRun& run : r.runs) {
        putVarint(inputs, run.length);
        encodeFrame(inputs, run.input);
    }
    put32(out, static_cast<uint32_t>(inputs.size()));
    out += inputs;
    put32(out, static_cast<uint32_t>(r.hashes.size()));
    for (uint64_t h : r.hashes) put64(out, h);
    put64(out, r.finalHash);
    // The checksum is not appended yet, but the length has to count it.
    const uint32_t length = static_cast<uint32_t>(out.size() + ChecksumSize);
    // Offset 10 is past the 8 magic bytes and the 2 of the format version. A length of 300 is
    // stored as 2C 01 00 00.
    for (int i = 0; i < 4; ++i) out[10 + i] = static_cast<char>(length >> (8 * i) & 0xFF);
    // Must come after the length is filled in, because the checksum covers those bytes too.
    put64(out, replayChecksum(reinterpret_cast<const uint8_t*>(out.data()), out.size()));
    return out;
}

// Starts by clearing both results and fills `out` as it reads, so after a false return `out` may
// hold part of a replay and must not be used.
bool decodeReplay(const std::string& bytes, Replay& out, ReplayRefusal& refusal,
                  uint32_t simulationVersion) {
    refusal = ReplayRefusal();
    out = Replay();
    const uint8_t* data = reinterpret_cast<const uint8_t*>(bytes.data());
    const std::size_t size = bytes.size();
    // Compares as many magic bytes as there are, so a file holding just DAU counts as cut short,
    // while one holding XYZ is not a replay at all. An empty file compares equal and is reported
    // as cut.
    const std::size_t magicSeen = size < sizeof Magic ? size : sizeof Magic;
    if (std::memcmp(data, Magic, magicSeen) != 0)
        return refuse(refusal, ReplayProblem::NotReplay,
                      "not a Daubrix replay (it does not begin with DAUBRIXR)");
    if (size < FixedHead)
        return refuse(refusal, ReplayProblem::Cut,
                      "cut short: only " + std::to_string(size) + " bytes, less than the header");
    // The size check above leaves at least six bytes here, exactly what the u16 and u32 take, so
    // their results need no test.
    Reader head(data + sizeof Magic, size - sizeof Magic);
    uint16_t format = 0;
    uint32_t length = 0;
    head.u16(format);
    head.u32(length);
    // Tested before the length and checksum, so a file in another layout is named as such instead
    // of being called damaged.
    if (format != ReplayFormatVersion)
        return refuse(refusal, ReplayProblem::OtherFormat,
                      "a replay of format version " + std::to_string(format) +
                          "; this game reads format version " +
                          std::to_string(ReplayFormatVersion));
    if (size < length)
        return refuse(
            refusal, ReplayProblem::Cut,
            "cut short: " + std::to_string(size) + " of its " + std::to_string(length) + " bytes");
    if (size > length)
        return damaged(refusal, std::to_string(size - length) + " bytes past its end");
    // Size and length are equal by now. At least 22 bytes are needed, or the subtractions that
    // give the body and the reader's size would wrap.
    if (length < FixedHead + ChecksumSize) return damaged(refusal, "its length is too small");
    const std::size_t body = size - ChecksumSize;
    Reader tail(data + body, ChecksumSize);
    uint64_t stored = 0;
    tail.u64(stored);
    if (replayChecksum(data, body) != stored)
        return damaged(refusal, "its checksum does not match its contents");

    // Intact as written; what follows can only fail for a file made by something else.
    Reader in(data + FixedHead, body - FixedHead);
    uint8_t n = 0;
    const uint8_t* text = nullptr;
    if (!in.u32(out.simulationVersion) || !in.u8(n) || !in.bytes(n, text))
        return damaged(refusal, "the header runs past the end");
    out.gameVersion.assign(reinterpret_cast<const char*>(text), n);
    // Comes before the remaining fields are judged, so a file from another simulation gets this
    // answer even if its later values would be refused.
    if (out.simulationVersion != simulationVersion)
        return refuse(refusal, ReplayProblem::OtherSimulation,
                      "recorded by a game whose matches play differently (simulation version " +
                          std::to_string(out.simulationVersion) + ", this game plays version " +
                          std::to_string(simulationVersion) + ")");
    // One byte can say up to 255, above the limit the encoder keeps to. From the next read on, n
    // is reused for the number of start words.
    if (n > ReplayMaxGameVersion) return damaged(refusal, "the game's version is too long");
    for (char c : out.gameVersion)
        if (!printable(c)) return damaged(refusal, "the game's version is not text");
    if (!in.u8(out.start.kind) || !in.u8(n)) return damaged(refusal, "the start runs past the end");
    if (out.start.kind != ReplayStart::Seed && out.start.kind != ReplayStart::GeneratorState)
        return damaged(refusal, "an unknown kind of start " + std::to_string(out.start.kind));
    if (n == 0 || n > ReplayMaxStartWords)
        return damaged(refusal, "a start of " + std::to_string(n) + " words");
    out.start.words.resize(n);
    for (uint32_t& w : out.start.words)
        if (!in.u32(w)) return damaged(refusal, "the start runs past the end");
    ReplaySettings& s = out.settings;
    if (!in.u8(s.battleMode) || !in.u8(s.singleBattle) || !in.u8(s.winsNeeded))
        return damaged(refusal, "the settings run past the end");
    for (uint8_t& k : s.kinds)
        if (!in.u8(k)) return damaged(refusal, "the settings run past the end");
    if (s.battleMode > 1 || s.singleBattle > 1 || s.winsNeeded < 1 || s.winsNeeded > 3)
        return damaged(refusal, "settings the setup screen never makes");
    for (uint8_t k : s.kinds)
        if (k > 2) return damaged(refusal, "a player kind " + std::to_string(k));
    uint8_t entered = 0;
    if (!in.u8(entered)) return damaged(refusal, "the settings run past the end");
    // Only a ranking round, with battleMode 0, may have entered the table.
    if (entered > 1 || (entered && s.battleMode))
        return damaged(refusal, "a battle that entered the ranking table");
    out.enteredTable = entered == 1;

    uint32_t inputBytes = 0;
    if (!in.u32(out.frames) || !in.u32(inputBytes))
        return damaged(refusal, "the frame count runs past the end");
    if (out.frames > ReplayMaxFrames)
        return damaged(refusal, std::to_string(out.frames) + " frames, more than a day of play");
    // Compared with what is left before the bytes are taken, so the read below cannot fail and
    // inputData is set.
    if (inputBytes > in.left())
        return damaged(refusal, "the inputs' length (" + std::to_string(inputBytes) +
                                    " bytes) goes past the end of the file");
    const uint8_t* inputData = nullptr;
    in.bytes(inputBytes, inputData);
    // The inputs get a reader of their own, so a run cannot read on into the hashes that follow
    // them.
    Reader runs(inputData, inputBytes);
    uint32_t covered = 0;
    while (runs.left() > 0) {
        ReplayRun run;
        uint8_t packed = 0;
        if (!runs.varint(run.length) || !runs.u8(run.input.turns) || !runs.u8(packed))
            return damaged(refusal, "the inputs end inside a frame");
        if (run.length == 0) return damaged(refusal, "a run of no frames");
        // Written as a subtraction because covered + run.length could wrap in 32 bits; covered
        // never exceeds frames, so this cannot. With 100 frames and 90 covered, a run of 11 is
        // refused.
        if (run.length > out.frames - covered)
            return damaged(refusal, "a run of " + std::to_string(run.length) +
                                        " frames goes past the " + std::to_string(out.frames) +
                                        " frames recorded");
        run.input.commands = packed & CommandBits;
        run.input.typedCount = packed >> 4;
        // The packed count can be as high as 15, so it is checked before it is used to index
        // typed.
        if (run.input.typedCount > FrameInput::MaxTyped)
            return damaged(refusal,
                           std::to_string(run.input.typedCount) + " characters typed in one frame");
        for (int i = 0; i < run.input.typedCount; ++i) {
            uint8_t c = 0;
            if (!runs.u8(c)) return damaged(refusal, "the inputs end inside a frame");
            run.input.typed[i] = static_cast<char>(c);
        }
        // Equal neighbours are one run in a file this game wrote; fine to read all the same.
        covered += run.length;
        out.runs.push_back(run);
    }
    // The loop stops a run from going too far; this catches runs that stop too early. Playback
    // indexes runs on the strength of both.
    if (covered != out.frames)
        return damaged(refusal, "the inputs hold " + std::to_string(covered) + " of the " +
                                    std::to_string(out.frames) + " frames recorded");
    uint32_t hashCount = 0;
    if (!in.u32(hashCount)) return damaged(refusal, "the hashes run past the end");
    if (hashCount != out.frames / ReplayHashInterval)
        return damaged(refusal, std::to_string(hashCount) + " state hashes for " +
                                    std::to_string(out.frames) + " frames");
    // An exact match: 60 frames leave 2 hashes and the final one, 24 bytes. It also bounds the
    // resize below and means the u64 reads after it cannot fail.
    if (in.left() != std::size_t(hashCount) * 8 + 8)
        return damaged(refusal, "the hashes do not fill the file to its end");
    out.hashes.resize(hashCount);
    for (uint64_t& h : out.hashes) in.u64(h);
    in.u64(out.finalHash);
    return true;
}

// Cuts the version to the length limit and replaces unprintable characters with question marks,
// since encodeReplay refuses one that is too long and decodeReplay refuses both.
ReplayWriter::ReplayWriter(const std::string& gameVersion, const ReplayStart& start,
                           const ReplaySettings& settings, uint32_t simulationVersion) {
    replay_.simulationVersion = simulationVersion;
    replay_.gameVersion = gameVersion.substr(0, ReplayMaxGameVersion);
    for (char& c : replay_.gameVersion)
        if (!printable(c)) c = '?';
    replay_.start = start;
    replay_.settings = settings;
}

// Extends the last run when the input is the same as the frame before, so a key held for 40 frames
// is one run of length 40. A true result obliges the caller to call addHash before the next frame.
bool ReplayWriter::addFrame(const FrameInput& input) {
    // Bytes past the typed count keep their default here, so leftovers in the caller's array
    // cannot reach the recording.
    FrameInput in;  // what the file keeps: the bytes past the typed count are not
    in.turns = input.turns;
    in.commands = input.commands;
    in.typedCount = input.typedCount;
    for (int i = 0; i < input.typedCount && i < FrameInput::MaxTyped; ++i)
        in.typed[i] = input.typed[i];
    replay_.frames += 1;
    if (!replay_.runs.empty() && replay_.runs.back().input == in)
        replay_.runs.back().length += 1;
    else
        replay_.runs.push_back(ReplayRun{1, in});
    // frames was raised above, so this is first true on the 25th frame, not on frame 0.
    return replay_.frames % ReplayHashInterval == 0;
}

// Hashes carry no frame number: their place in the list is their only link to a frame, so they
// must arrive in order.
void ReplayWriter::addHash(uint64_t stateHash) { replay_.hashes.push_back(stateHash); }

// Checks nothing itself; encodeReplay finds a missing hash or too many frames and the empty string
// is passed on.
std::string ReplayWriter::finish(uint64_t finalHash) {
    replay_.finalHash = finalHash;
    return encodeReplay(replay_);
}

FrameInput ReplayPlayback::next() {
    if (finished()) return FrameInput();
    // In range as long as the run lengths add up to frames, since finished() has already ruled out
    // the end.
    const ReplayRun& run = replay_.runs[run_];
    FrameInput in = run.input;
    played_ += 1;
    // After a run's last frame both counters move, so inRun_ is 0 at the start of each run.
    if (++inRun_ == run.length) {
        run_ += 1;
        inRun_ = 0;
    }
    return in;
}

// For 60 recorded frames this is true after frames 25, 50 and 60. It is false before the first
// frame, where played_ is 0 and the remainder would be 0 as well.
bool ReplayPlayback::hashDue() const {
    return played_ > 0 && (played_ % ReplayHashInterval == 0 || played_ == replay_.frames);
}

bool ReplayPlayback::checkHash(uint64_t stateHash, ReplayRefusal& refusal) const {
    // The message takes the frame number from played_, so it names the frame just simulated,
    // counting from 1.
    auto differs = [&](uint64_t recorded) {
        refusal.problem = ReplayProblem::HashDiffers;
        refusal.message = "the match went another way than recorded: after frame " +
                          std::to_string(played_) + " its state hash is " + hex64(stateHash) +
                          ", the recording has " + hex64(recorded);
        return false;
    };
    // Hash k - 1 belongs to frame k * 25: after frame 50, k is 2 and hashes[1] is compared.
    const std::size_t k = played_ / ReplayHashInterval;
    if (played_ > 0 && played_ % ReplayHashInterval == 0 && k <= replay_.hashes.size() &&
        stateHash != replay_.hashes[k - 1])
        return differs(replay_.hashes[k - 1]);
    // When the frame count is a multiple of 25, the last frame has two recorded hashes, and the
    // state must match both.
    if (played_ > 0 && played_ == replay_.frames && stateHash != replay_.finalHash)
        return differs(replay_.finalHash);
    return true;
}
