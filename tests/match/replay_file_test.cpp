// The replay file: what goes in comes out, frame for frame, and every file this game cannot
// play is refused with a message that says why.
#include "match/replay_file.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

// Given to both the writer and the reader. The refusal cases use 8 and 6, one step to either side
// of it.
const uint32_t Sim = 7;

// Typed text stops at its terminating zero or at MaxTyped characters, whichever comes first, so a
// longer string is cut and does not overrun the array.
FrameInput frame(uint8_t turns, uint8_t commands = 0, const char* typed = "") {
    FrameInput in;
    in.turns = turns;
    in.commands = commands;
    for (; *typed && in.typedCount < FrameInput::MaxTyped; ++typed)
        in.typed[in.typedCount++] = *typed;
    return in;
}

// A match's worth of inputs: long stretches of held keys, quick taps, typed names.
std::vector<FrameInput> sampleInputs(unsigned seed, int frames) {
    // A fixed seed makes the same inputs on each run, so a failure can be repeated from the seed
    // number alone.
    std::mt19937 random(seed);
    std::vector<FrameInput> out;
    FrameInput held;
    const char* names[] = {"A", "KOV", "RIN.-", "\b", "\n", " 9"};
    while (int(out.size()) < frames) {
        // Picks 0 to 2 last a single frame: typed text, a command, or a quick change of turns.
        // Picks 3 to 9 hold a random turns byte for 1 to 300 frames. Typed text and commands keep
        // the turns already held.
        const unsigned pick = random() % 10;
        const int length = pick < 3 ? 1 : int(random() % 300) + 1;
        if (pick == 0)
            held = frame(held.turns, 0, names[random() % 6]);
        else if (pick == 1)
            held = frame(held.turns, random() % 2 ? FrameInput::Pause : FrameInput::Leave);
        else
            held = frame(static_cast<uint8_t>(random()));
        // The second condition cuts the last stretch, so exactly `frames` inputs come out.
        for (int i = 0; i < length && int(out.size()) < frames; ++i) out.push_back(held);
        held = frame(held.turns);
    }
    return out;
}

// The multiplier is odd, so different frame numbers give different hashes modulo 2^64. The
// argument 0xFFFFFFFF stands for the closing hash: frame + 1 wraps to 0 in 32 bits, and the result
// is 0, which no other frame number gives.
uint64_t fakeHash(uint32_t frame) { return 0x9e3779b97f4a7c15ull * (frame + 1); }

// Builds a complete file from the inputs. addFrame() returns true when a hash is due, and by then
// frames() already counts the frame just added, so the first hash is fakeHash(25). Answering each
// request matters, as finish() gives an empty string when a due hash was missed.
std::string record(const std::vector<FrameInput>& inputs, uint32_t sim = Sim) {
    ReplayStart start;
    start.kind = ReplayStart::Seed;
    start.words = {12345};
    ReplaySettings settings;
    settings.singleBattle = 0;
    settings.winsNeeded = 3;
    settings.kinds[2] = 2;
    ReplayWriter writer("1.0.0", start, settings, sim);
    for (const FrameInput& in : inputs)
        if (writer.addFrame(in)) writer.addHash(fakeHash(writer.frames()));
    return writer.finish(fakeHash(0xFFFFFFFF));
}

// Goes through playback instead of reading the runs, so inputs are compared frame by frame however
// they were grouped in the file.
std::vector<FrameInput> expand(const Replay& r) {
    std::vector<FrameInput> out;
    ReplayPlayback playback(r);
    while (!playback.finished()) out.push_back(playback.next());
    return out;
}

// Overwrites four bytes, lowest first, without changing the size: 8 becomes 08 00 00 00. The
// caller must leave at least four bytes from `at` on.
void put32(std::string& bytes, std::size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>(v >> (8 * i));
}

// Puts the length and checksum right again after a change, as a program that writes the
// format wrongly would: only the reader's own checks stand between such a file and the game.
std::string reseal(std::string bytes) {
    // The length has to go in before the sum is taken, because the checksum covers everything up
    // to its own last eight bytes, this field included.
    put32(bytes, 10, static_cast<uint32_t>(bytes.size()));
    const uint64_t sum =
        replayChecksum(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size() - 8);
    for (int i = 0; i < 8; ++i) bytes[bytes.size() - 8 + i] = static_cast<char>(sum >> (8 * i));
    return bytes;
}

// Where the fields of record()'s file are: the game version is "1.0.0", the start one word.
const std::size_t SimAt = 14, VersionLengthAt = 18, KindAt = 24, WordsAt = 25, SettingsAt = 30,
                  EnteredAt = 37, FramesAt = 38, InputLengthAt = 42, InputsAt = 46;

TEST(ReplayFile, InputsComeBackFrameForFrameWithEverythingElse) {
    for (unsigned seed : {1u, 2u, 3u}) {
        // These come to 4037, 4074 and 4111 frames. None is a multiple of 25, so each match ends
        // between two regular hashes.
        const std::vector<FrameInput> inputs = sampleInputs(seed, 4000 + int(seed) * 37);
        const std::string bytes = record(inputs);
        Replay r;
        ReplayRefusal refusal;
        ASSERT_TRUE(decodeReplay(bytes, r, refusal, Sim)) << refusal.message;
        EXPECT_EQ(expand(r), inputs) << "seed " << seed;
        EXPECT_EQ(r.simulationVersion, Sim);
        EXPECT_EQ(r.gameVersion, "1.0.0");
        EXPECT_EQ(r.start.words, std::vector<uint32_t>{12345});
        EXPECT_EQ(r.settings.singleBattle, 0);
        EXPECT_EQ(r.settings.winsNeeded, 3);
        EXPECT_EQ(r.settings.kinds[2], 2);
        // The division rounds down: 4037 frames carry 161 hashes, and the 12 frames left over are
        // covered by the closing hash alone. This must hold before the loop below, which runs over
        // the hashes found.
        ASSERT_EQ(r.hashes.size(), inputs.size() / 25);
        for (std::size_t k = 0; k < r.hashes.size(); ++k)
            EXPECT_EQ(r.hashes[k], fakeHash(uint32_t(25 * (k + 1))));
        EXPECT_EQ(r.finalHash, fakeHash(0xFFFFFFFF));
        // Written again, the same bytes.
        EXPECT_EQ(encodeReplay(r), bytes);
    }
}

TEST(ReplayFile, HeldKeysTakeOneRunAndTheStateWordsAnyCount) {
    // A ranking round of ten thousand frames with one key held: a run, not a frame each.
    const std::string held = record(std::vector<FrameInput>(10000, frame(2)));
    // 10000 frames carry 400 hashes of 8 bytes, 3200 in all. That leaves under 200 bytes for the
    // rest, which an entry per frame would far exceed.
    EXPECT_LT(held.size(), 200u + 8 * 400);
    Replay r;
    ReplayRefusal refusal;
    ASSERT_TRUE(decodeReplay(held, r, refusal, Sim)) << refusal.message;
    ASSERT_EQ(r.runs.size(), 1u);
    EXPECT_EQ(r.runs[0].length, 10000u);

    // The generator's state in place of a seed, a ranking round whose score went in.
    ReplayStart start;
    start.kind = ReplayStart::GeneratorState;
    // Each word repeats its index in all four bytes (word 33 is 0x21212121), so a lost or
    // misplaced word shows up in the comparison.
    for (uint32_t w = 0; w < 34; ++w) start.words.push_back(w * 0x01010101u);
    ReplaySettings ranking;
    // The mode must be ranking here, because the reader refuses a battle that claims to have
    // entered the table.
    ranking.battleMode = 0;
    ReplayWriter writer("", start, ranking, Sim);
    writer.addFrame(frame(1));
    writer.setEnteredTable(true);
    // The same Replay is decoded into again, so these checks also show that the 10000 frames of
    // the first file are replaced.
    ASSERT_TRUE(decodeReplay(writer.finish(5), r, refusal, Sim)) << refusal.message;
    EXPECT_EQ(r.start, start);
    EXPECT_EQ(r.frames, 1u);
    EXPECT_TRUE(r.enteredTable);
    EXPECT_EQ(r.settings.battleMode, 0);
}

// A hash falls due after frame 25, and the loop ignores what addFrame() returns. The empty string
// from finish() is how the writer reports that the recording is unusable.
TEST(ReplayFile, AWriterThatMissedADueHashWritesNothing) {
    ReplayWriter writer("1.0.0", ReplayStart{ReplayStart::Seed, {1}}, ReplaySettings(), Sim);
    for (int i = 0; i < 30; ++i) writer.addFrame(frame(0));
    EXPECT_EQ(writer.finish(0), "");
}

struct Refused {
    const char* what;
    // A plain literal is converted only up to its first zero byte, so the picture case holds just
    // eight bytes. Patches that need a zero byte pass an explicit length.
    std::string bytes;
    ReplayProblem problem;
    const char* says;  // in the message
};

TEST(ReplayFile, FilesThisGameCannotPlayAreRefusedSayingWhy) {
    const std::string good = record(sampleInputs(9, 3000));
    // Patches in place and leaves the checksum stale. The format version cases still expect
    // OtherFormat, so the reader has to judge the format before the checksum.
    auto with = [&](std::size_t at, std::string patch) {
        std::string b = good;
        b.replace(at, patch.size(), patch);
        return b;
    };
    // Flipping one bit always changes the byte, and nothing is resealed, so the checksum is what
    // has to catch it.
    auto flipped = [&](std::size_t at) {
        std::string b = good;
        b[at] = static_cast<char>(b[at] ^ 0x10);
        return b;
    };
    // Resealed, so that the refusal comes from the field's value and not from the checksum.
    auto field32 = [&](std::size_t at, uint32_t v) {
        std::string b = good;
        put32(b, at, v);
        return reseal(b);
    };
    auto byte = [&](std::size_t at, uint8_t v) {
        std::string b = good;
        b[at] = static_cast<char>(v);
        return reseal(b);
    };
    // Ten frames of one input: a single run, its length one byte at InputsAt.
    const std::string small = record(std::vector<FrameInput>(10, frame(1)));
    // The small file also serves the version length case: 255 bytes run past its end, while in the
    // longer `good` they are all there and the refusal is "too long" instead.
    auto smallByte = [&](std::size_t at, uint8_t v) {
        std::string b = small;
        b[at] = static_cast<char>(v);
        return reseal(b);
    };
    // That length as a 5-byte varint of a billion frames.
    std::string absurdRun = small;
    // Each byte carries seven bits, lowest group first, and its top bit says that more follow: 0 +
    // 20 * 128 + 107 * 128^2 + 92 * 128^3 + 3 * 128^4 = 1000000000.
    absurdRun.replace(InputsAt, 1, std::string("\x80\x94\xeb\xdc\x03", 5));
    // One byte became five, so the stored input length grows by 4. Reading only its low byte is
    // enough while the small file's inputs take fewer than 256 bytes.
    put32(absurdRun, InputLengthAt, uint8_t(small[InputLengthAt]) + 4u);
    uint32_t frames = 0;
    // Reads the frame count back from its highest byte down: B8 0B 00 00 gives 0x0BB8, or 3000.
    // The uint8_t cast keeps a byte such as B8 from being sign-extended.
    for (int i = 3; i >= 0; --i) frames = frames << 8 | uint8_t(good[FramesAt + i]);

    // Each case expects one particular reason, so the order of the reader's checks matters too: a
    // cut file must be reported as cut, not as a bad checksum. The missing hash case drops the
    // eight bytes before the last sixteen, which are the closing hash and the checksum.
    const Refused cases[] = {
        {"a picture", "\x89PNG\r\n\x1a\n\0\0\0\rIHDR", ReplayProblem::NotReplay,
         "not a Daubrix replay"},
        {"a text file", "DAUBRIX replay, honest\n", ReplayProblem::NotReplay,
         "not a Daubrix replay"},
        {"empty", "", ReplayProblem::Cut, "cut short"},
        {"the magic only", "DAUBRIXR", ReplayProblem::Cut, "cut short"},
        {"cut in the header", good.substr(0, 12), ReplayProblem::Cut, "cut short"},
        {"cut after the header", good.substr(0, 20), ReplayProblem::Cut, "cut short"},
        {"cut in the inputs", good.substr(0, InputsAt + 30), ReplayProblem::Cut, "cut short"},
        {"cut in half", good.substr(0, good.size() / 2), ReplayProblem::Cut, "cut short"},
        {"the last byte gone", good.substr(0, good.size() - 1), ReplayProblem::Cut, "cut short"},
        {"format version 2", with(8, std::string("\x02\x00", 2)), ReplayProblem::OtherFormat,
         "format version 2"},
        {"format version 0", with(8, std::string("\x00\x00", 2)), ReplayProblem::OtherFormat,
         "format version 0"},
        {"simulation version 8", field32(SimAt, Sim + 1), ReplayProblem::OtherSimulation,
         "simulation version 8"},
        {"simulation version 6", field32(SimAt, Sim - 1), ReplayProblem::OtherSimulation,
         "simulation version 6"},
        {"a byte flipped in the settings", flipped(SettingsAt + 1), ReplayProblem::Damaged,
         "checksum"},
        {"a byte flipped in the inputs", flipped(InputsAt + 100), ReplayProblem::Damaged,
         "checksum"},
        {"a byte flipped in the hashes", flipped(good.size() - 100), ReplayProblem::Damaged,
         "checksum"},
        {"a byte flipped in the checksum", flipped(good.size() - 3), ReplayProblem::Damaged,
         "checksum"},
        {"bytes added at the end", good + "trailing", ReplayProblem::Damaged, "past its end"},
        {"a run of a billion frames", reseal(absurdRun), ReplayProblem::Damaged,
         "a run of 1000000000 frames goes past"},
        {"a run of no frames", smallByte(InputsAt, 0), ReplayProblem::Damaged, "no frames"},
        {"a run past the frames", smallByte(InputsAt, 11), ReplayProblem::Damaged,
         "a run of 11 frames goes past the 10 frames"},
        {"inputs longer than the file", field32(InputLengthAt, 0x7FFFFFF0), ReplayProblem::Damaged,
         "goes past the end of the file"},
        {"a game version past the end", smallByte(VersionLengthAt, 0xFF), ReplayProblem::Damaged,
         "past the end"},
        {"a game version too long", byte(VersionLengthAt, 0xFF), ReplayProblem::Damaged,
         "too long"},
        {"a start of no words", byte(WordsAt, 0), ReplayProblem::Damaged, "a start of 0 words"},
        {"an unknown start", byte(KindAt, 9), ReplayProblem::Damaged, "unknown kind of start"},
        {"four wins needed", byte(SettingsAt + 2, 4), ReplayProblem::Damaged, "settings"},
        {"a player kind 3", byte(SettingsAt + 3, 3), ReplayProblem::Damaged, "player kind 3"},
        {"a battle that entered the table", byte(EnteredAt, 1), ReplayProblem::Damaged,
         "entered the ranking table"},
        {"more frames than the inputs hold", field32(FramesAt, frames * 2), ReplayProblem::Damaged,
         "hold"},
        {"more than a day of frames", field32(FramesAt, 0xFFFFFFFF), ReplayProblem::Damaged,
         "more than a day"},
        {"a hash missing", reseal(good.substr(0, good.size() - 24) + good.substr(good.size() - 16)),
         ReplayProblem::Damaged, "do not fill"},
    };
    for (const Refused& c : cases) {
        Replay r;
        ReplayRefusal refusal;
        EXPECT_FALSE(decodeReplay(c.bytes, r, refusal, Sim)) << c.what;
        EXPECT_EQ(refusal.problem, c.problem) << c.what << ": " << refusal.message;
        EXPECT_NE(refusal.message.find(c.says), std::string::npos)
            << c.what << ": \"" << refusal.message << "\" does not say \"" << c.says << "\"";
    }
    Replay r;
    ReplayRefusal refusal;
    // Without this, a fault in `good` itself could make the cases above pass for the wrong reason.
    EXPECT_TRUE(decodeReplay(good, r, refusal, Sim)) << "the file the cases start from";
}

TEST(ReplayFile, PlaybackNamesTheFrameWhereTheMatchPartsFromTheRecording) {
    // With 130 frames, hashes are due at 25, 50, 75, 100 and 125, and once more at 130, the end,
    // which is not a multiple of 25.
    const std::vector<FrameInput> inputs = sampleInputs(4, 130);
    Replay r;
    ReplayRefusal refusal;
    ASSERT_TRUE(decodeReplay(record(inputs), r, refusal, Sim));
    const struct {
        uint32_t wrongAt;  // 0: none
        const char* says;
    } cases[] = {
        {0, ""}, {50, "after frame 50"}, {125, "after frame 125"}, {130, "after frame 130"}};
    for (const auto& c : cases) {
        ReplayPlayback playback(r);
        uint32_t checked = 0;
        bool parted = false;
        ReplayRefusal why;
        while (!playback.finished() && !parted) {
            playback.next();
            // hashDue() speaks of the frame that next() has just handed out, so next() has to come
            // first.
            if (!playback.hashDue()) continue;
            const uint32_t f = playback.framesPlayed();
            // The last frame is compared with the closing hash, which record() wrote as
            // fakeHash(0xFFFFFFFF) and not as the hash of frame 130.
            uint64_t h = f == 130 ? fakeHash(0xFFFFFFFF) : fakeHash(f);
            if (f == c.wrongAt) h ^= 1;
            checked += 1;
            parted = !playback.checkHash(h, why);
        }
        if (c.wrongAt == 0) {
            EXPECT_FALSE(parted) << why.message;
            EXPECT_EQ(checked, 6u) << "every 25 frames and the last";
            continue;
        }
        EXPECT_TRUE(parted) << c.wrongAt;
        // The loop stops at the first mismatch, so playback still stands at the frame where it
        // happened.
        EXPECT_EQ(playback.framesPlayed(), c.wrongAt);
        EXPECT_EQ(why.problem, ReplayProblem::HashDiffers);
        EXPECT_NE(why.message.find(c.says), std::string::npos) << why.message;
    }
}

}  // namespace
