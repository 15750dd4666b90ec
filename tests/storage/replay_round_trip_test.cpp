// Matches recorded by the real daubrix-headless and played back by it: the same match frame
// for frame, the same state hashes and the same screen after it; watching changes nothing
// on disk; a replay the game cannot play, or one whose match goes another way, is refused
// saying so.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "match/replay_file.h"
#include "match/simulation_version.h"
#include "tests/storage/storage_fixture.h"

namespace {

using namespace storage;

// A battle from the title: PLAYER 1 (a human) weaves left and right against three computers
// to two wins; nobody leaves the results screen.
std::string battleScript() {
    std::string s = "250 tap RETURN\n320 tap RETURN\n";
    for (int f = 500; f < 14000; f += 90)
        s += std::to_string(f) + " key " + (f / 90 % 2 ? "LEFT" : "RIGHT") + " down\n" +
             std::to_string(f + 25) + " key " + (f / 90 % 2 ? "LEFT" : "RIGHT") + " up\n";
    return s;
}

// A frame line without what differs between a game that came through the menus and one
// that started at the replay: its number and the sequencer's requests.
std::string comparable(const std::string& line) {
    static const std::regex frame("\"frame\":[0-9]+,"), music("\"music\":\\[[^\\]]*\\],");
    return std::regex_replace(std::regex_replace(line, frame, ""), music, "");
}

// The lines of the scenes from the match on (match, results, ranking).
std::vector<std::string> fromTheMatch(const std::vector<std::string>& lines) {
    std::vector<std::string> out;
    bool inMatch = false;
    for (const std::string& l : lines) {
        if (l.find("\"scene\":12,") != std::string::npos) inMatch = true;
        if (!inMatch || l.rfind("{\"frame\":", 0) != 0) continue;
        if (l.find("\"scene\":9,") != std::string::npos ||
            l.find("\"scene\":1,") != std::string::npos)
            break;  // the setup screen after it, or the end of the watching
        out.push_back(comparable(l));
    }
    return out;
}

unsigned firstMatchFrame(const std::vector<std::string>& lines) {
    for (const std::string& l : lines)
        if (l.find("\"scene\":12,") != std::string::npos)
            return static_cast<unsigned>(std::stoul(l.substr(9)));
    return 0;
}

Replay readReplay(const std::string& path) {
    Replay r;
    ReplayRefusal refusal;
    EXPECT_TRUE(decodeReplay(readFile(path), r, refusal, SimulationVersion))
        << path << ": " << refusal.message;
    return r;
}

std::string hex(uint64_t v) {
    char s[20];
    snprintf(s, sizeof s, "%016llx", static_cast<unsigned long long>(v));
    return s;
}

TEST(Replays, ARecordedBattlePlaysBackToTheSameMatchAndResults) {
    WorkDir work;
    writeFile(work.file("battle.txt"), battleScript());
    const unsigned frames = 16000;
    HeadlessRun played =
        runHeadless({headlessBinary(), "--trace", "--seed", "3", "--frames", std::to_string(frames),
                     "--input", work.file("battle.txt"), "--data-dir", work.file("data"),
                     "--record", work.file("battle.replay")},
                    work);
    ASSERT_EQ(played.exitCode, 0) << played.err;
    const Replay replay = readReplay(work.file("battle.replay"));
    EXPECT_EQ(replay.settings.battleMode, 1);
    EXPECT_EQ(replay.settings.kinds[0], 0);
    EXPECT_GT(replay.runs.size(), 100u) << "PLAYER 1's keys are in it";
    // The same file in the replays folder.
    const std::vector<std::string> kept = namesIn(work.file("data/replays"));
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(readFile(work.file("data/replays/" + kept[0])), readFile(work.file("battle.replay")));
    EXPECT_NE(kept[0].find("-battle.replay"), std::string::npos) << kept[0];

    // Watched in a fresh data folder for as many frames as the match and its results had.
    const unsigned offset = firstMatchFrame(played.lines) - 1;
    HeadlessRun watched =
        runHeadless({headlessBinary(), "--trace", "--frames", std::to_string(frames - offset),
                     "--data-dir", work.file("fresh"), "--replay", work.file("battle.replay")},
                    work);
    ASSERT_EQ(watched.exitCode, 0) << watched.err;
    EXPECT_EQ(watched.err, "");
    const std::vector<std::string> a = fromTheMatch(played.lines), b = fromTheMatch(watched.lines);
    ASSERT_GT(a.size(), replay.frames + 100) << "the match and a results screen";
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i)
        ASSERT_EQ(a[i], b[i]) << "line " << i << " of the match on";
    EXPECT_NE(a.back().find("\"scene\":14,"), std::string::npos) << "it ends on the results";
    // The last state hash of the match, as recorded.
    EXPECT_NE(watched.lines.back().find("\"replay\":{\"parted\":0,\"endHash\":\"" +
                                        hex(replay.finalHash) + "\"}"),
              std::string::npos)
        << watched.lines.back();
    EXPECT_EQ(namesIn(work.file("fresh")), std::vector<std::string>{"registry.reg.lock"})
        << "watching writes no table and no replay";

    // The viewer's Escape ends the watching there, whatever the replay holds.
    writeFile(work.file("escape.txt"), "300 tap ESCAPE\n");
    HeadlessRun left =
        runHeadless({headlessBinary(), "--trace", "--input", work.file("escape.txt"), "--data-dir",
                     work.file("fresh"), "--replay", work.file("battle.replay")},
                    work);
    ASSERT_EQ(left.exitCode, 0) << left.err;
    EXPECT_NE(left.lines.back().find("\"frames\":300,"), std::string::npos) << left.lines.back();
    EXPECT_NE(left.lines.back().find("\"replay\":{\"parted\":0,\"endHash\":null}"),
              std::string::npos)
        << left.lines.back();
}

TEST(Replays, WatchingARankingRoundChangesNoTableAndNoSettings) {
    WorkDir work;
    writeFile(work.file("round.txt"), rankingRound(true));
    HeadlessRun played = runHeadless({headlessBinary(), "--trace", "--seed", "4", "--frames",
                                      "2400", "--input", work.file("round.txt"), "--data-dir",
                                      work.file("data"), "--record", work.file("round.replay")},
                                     work);
    ASSERT_EQ(played.exitCode, 0) << played.err;
    const Replay replay = readReplay(work.file("round.replay"));
    EXPECT_TRUE(replay.enteredTable);
    const std::vector<std::string> kept = namesIn(work.file("data/replays"));
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_NE(kept[0].find("-ranking-kept.replay"), std::string::npos) << kept[0];

    // A player's folder whose table KIM's 200 would not enter, and a settings file.
    const std::string data = work.file("theirs");
    std::vector<Row> high;
    for (unsigned i = 0; i < 10; ++i) high.push_back({"HIGH", 900 - 10 * i});
    ASSERT_EQ(::mkdir(data.c_str(), 0700), 0);
    const std::string table = gameFile(high);
    writeFile(data + "/registry.reg", table);
    const std::string settings = "# mine\nmusic_volume = 40\n";
    writeFile(work.file("daubrix.conf"), settings);
    const unsigned offset = firstMatchFrame(played.lines) - 1;
    HeadlessRun watched = runHeadless(
        {headlessBinary(), "--trace", "--frames", std::to_string(2400 - offset), "--data-dir", data,
         "--config", work.file("daubrix.conf"), "--replay", work.file("round.replay")},
        work);
    ASSERT_EQ(watched.exitCode, 0) << watched.err;
    const std::vector<std::string> a = fromTheMatch(played.lines), b = fromTheMatch(watched.lines);
    ASSERT_EQ(a.size(), b.size());
    // The match, name entry included, goes as it went; the ranking screen after it shows the
    // player's own table.
    for (size_t i = 0; i < replay.frames + 1; ++i) ASSERT_EQ(a[i], b[i]) << "line " << i;
    EXPECT_NE(b[replay.frames].find("\"name\":\"KIM\""), std::string::npos) << b[replay.frames];
    EXPECT_EQ(rowsAtExit(watched.lines.back()), high);
    EXPECT_EQ(readFile(data + "/registry.reg"), table);
    EXPECT_EQ(readFile(work.file("daubrix.conf")), settings);
    EXPECT_EQ(namesIn(data), (std::vector<std::string>{"registry.reg", "registry.reg.lock"}));
}

// Rewrites a replay's bytes and puts its length and checksum right again.
std::string resealed(std::string bytes, size_t at, char value) {
    bytes[at] = value;
    const uint64_t sum =
        replayChecksum(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size() - 8);
    for (int i = 0; i < 8; ++i) bytes[bytes.size() - 8 + i] = static_cast<char>(sum >> (8 * i));
    return bytes;
}

TEST(Replays, AReplayThatCannotBePlayedOrGoesAnotherWayIsRefused) {
    WorkDir work;
    writeFile(work.file("round.txt"), rankingRound(true));
    HeadlessRun played = runHeadless(
        {headlessBinary(), "--seed", "4", "--frames", "2400", "--input", work.file("round.txt"),
         "--data-dir", work.file("data"), "--record", work.file("good.replay")},
        work);
    ASSERT_EQ(played.exitCode, 0) << played.err;
    const std::string good = readFile(work.file("good.replay"));
    ASSERT_GT(good.size(), 200u);
    // The first recorded state hash (after frame 25) is the 8 bytes 8 + 8 * hashes before the
    // checksum; one of its bits flipped, the file still reads.
    const Replay replay = readReplay(work.file("good.replay"));
    const size_t firstHash = good.size() - 16 - 8 * replay.hashes.size();
    const struct {
        const char* what;
        std::string bytes;
        const char* says;
    } cases[] = {
        {"cut", good.substr(0, good.size() / 2), "cut short"},
        {"damaged", good.substr(0, 100) + char(good[100] ^ 4) + good.substr(101), "checksum"},
        {"not a replay", "Windows Registry Editor Version 5.00\n", "not a Daubrix replay"},
        {"another simulation", resealed(good, 14, char(good[14] + 1)), "simulation version"},
        {"a hash that disagrees", resealed(good, firstHash, char(good[firstHash] ^ 1)),
         "the match went another way than recorded: after frame 25"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WorkDir run;
        const std::string file = run.file("x.replay");
        writeFile(file, c.bytes);
        HeadlessRun watched = runHeadless({headlessBinary(), "--trace", "--frames", "3000",
                                           "--data-dir", run.file("data"), "--replay", file},
                                          run);
        EXPECT_EQ(watched.exitCode, 1);
        EXPECT_NE(watched.err.find("daubrix"), std::string::npos);
        EXPECT_NE(watched.err.find(file + ": "), std::string::npos) << watched.err;
        EXPECT_NE(watched.err.find(c.says), std::string::npos) << watched.err;
        // Nothing of the player's is written: no table, no replay.
        for (const std::string& n : namesIn(run.file("data")))
            EXPECT_EQ(n, "registry.reg.lock") << "made " << n;
    }
}

}  // namespace
