// The replays folder: names that sort by time and say what was played, and what is kept.
#include "match/replay_store.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/file_store.h"
#include "tests/support/temp_folder.h"

namespace {

// std::tm counts years from 1900 and months from 0, so 2027 is stored as 127 and January as 0. The
// weekday, day of the year and daylight saving fields stay zero.
std::tm at(int year, int month, int day, int hour, int minute, int second) {
    std::tm t = {};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    return t;
}

TEST(ReplayStore, NamesSortByTimeAndReadBack) {
    const struct {
        std::tm when;
        int ms;
        const char* mode;
        bool kept;
        int attempt;
        const char* name;
    } cases[] = {
        {at(2027, 1, 2, 15, 11, 30), 123, "battle", false, 1, "20270102-151130-123-battle.replay"},
        {at(2027, 1, 2, 15, 11, 30), 124, "team", false, 1, "20270102-151130-124-team.replay"},
        {at(2027, 1, 2, 15, 11, 31), 0, "ranking", true, 1,
         "20270102-151131-000-ranking-kept.replay"},
        {at(2027, 1, 2, 15, 11, 31), 0, "ranking", true, 2,
         "20270102-151131-000-ranking-kept-2.replay"},
        {at(2027, 12, 31, 23, 59, 59), 999, "ranking", false, 17,
         "20271231-235959-999-ranking-17.replay"},
    };
    std::vector<std::string> names;
    for (const auto& c : cases) {
        // Milliseconds are padded to three digits so that names sort as text. The first attempt
        // adds no number; later ones end in -2, -3 and so on.
        const std::string name = replayFileName(c.when, c.ms, c.mode, c.kept, c.attempt);
        EXPECT_EQ(name, c.name);
        ReplayName parsed;
        ASSERT_TRUE(parseReplayName(name, parsed)) << name;
        EXPECT_EQ(parsed.mode, c.mode);
        EXPECT_EQ(parsed.kept, c.kept);
        EXPECT_EQ(parsed.attempt, c.attempt);
        names.push_back(name);
    }
    std::vector<std::string> sorted = names;
    std::sort(sorted.begin(), sorted.end());
    // Only the two ends are compared. As plain text "-kept-2.replay" sorts before "-kept.replay",
    // because '-' comes before '.', so the two attempts of one moment change places in the middle.
    EXPECT_EQ(sorted.front(), names.front());
    EXPECT_EQ(sorted.back(), names.back());

    // Names the game never gives: never taken for its own (and never removed).
    for (const char* other :
         {"mine.replay", "20270102-151130-123-battle.replay.bak",
          "20270102-151130-123-chess.replay", "2027012-151130-123-battle.replay",
          "20270102-151130-123-battle-1.replay", "20270102-151130-123-battle.replay.tmp-abcdef",
          "20270102-151130-123-battle-kept-x.replay"}) {
        // Each name misses the pattern in one way, such as an unknown mode, a date of seven
        // digits, or an attempt of 1, which is never written out.
        ReplayName parsed;
        EXPECT_FALSE(parseReplayName(other, parsed)) << other;
    }
}

// A larger n gives a later name: n % 1000 becomes the milliseconds and each full thousand moves on
// a day. nth(12) is "20260101-000000-012-battle.replay".
std::string nth(int n, const char* mode = "battle", bool kept = false) {
    return replayFileName(at(2026, 1, 1 + n / 1000, 0, 0, 0), n % 1000, mode, kept, 1);
}

TEST(ReplayStore, TheNewestFiftyStayAndEveryKeptOne) {
    std::vector<std::string> names;
    // Every third name is a ranking one, and those with n ending in 4 are marked kept: 4, 14, 24
    // and so on up to 64.
    for (int n = 0; n < 70; ++n) names.push_back(nth(n, n % 3 ? "battle" : "ranking", n % 10 == 4));
    // These two do not parse as replay names, so they neither count towards the fifty nor appear
    // among the removals.
    names.push_back("mine.replay");
    names.push_back("notes.txt");
    std::vector<std::string> removed = replaysToRemove(names, "");
    std::sort(removed.begin(), removed.end());
    // Frames 0 to 19 are the oldest twenty; 4 and 14 were marked kept.
    std::vector<std::string> expected;
    for (int n = 0; n < 20; ++n)
        if (n % 10 != 4) expected.push_back(nth(n, n % 3 ? "battle" : "ranking"));
    std::sort(expected.begin(), expected.end());
    // Eighteen names go. Kept replays among the newest fifty take up places there; they do not
    // make room for older ones.
    EXPECT_EQ(removed, expected);

    // The file just written stays even when it sorts oldest (the clock went back).
    names = {nth(5)};
    for (int n = 100; n < 150; ++n) names.push_back(nth(n));
    // 51 names remain in this case, one over the limit, because the file just written is exempt.
    // With no such name given, nth(5) is the one to go.
    EXPECT_EQ(replaysToRemove(names, nth(5)), std::vector<std::string>());
    EXPECT_EQ(replaysToRemove(names, ""), std::vector<std::string>{nth(5)});
    // The attempt orders names of the same moment.
    names = {nth(7, "battle", false),
             replayFileName(at(2026, 1, 1, 0, 0, 0), 7, "battle", false, 2)};
    // With a limit of 1 the second attempt counts as newer and the first is removed. Sorting the
    // names as plain text would choose the other way round.
    EXPECT_EQ(replaysToRemove(names, "", 1), std::vector<std::string>{nth(7)});
}

TEST(ReplayStore, SavingWritesANewFileAndTrimsTheFolder) {
    TempFolder root;
    // Neither "data" nor "replays" exists yet, so saving has to create both levels.
    const std::string folder = root.file("data/replays");
    ReplaySaveResult first = saveReplay(folder, "DAUBRIXR first", "ranking", true);
    ASSERT_TRUE(first.saved) << first.error;
    EXPECT_EQ(readFile(first.path), "DAUBRIXR first");
    ReplayName parsed;
    const std::string firstName = first.path.substr(folder.size() + 1);
    ASSERT_TRUE(parseReplayName(firstName, parsed)) << first.path;
    EXPECT_TRUE(parsed.kept);
    struct stat st;
    ASSERT_EQ(stat(folder.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u) << "the folders made are the user's own";

    // These carry the date 1 January 2026, and the counts below rely on the clock being later than
    // that, so that both saved files sort as newer.
    for (int n = 0; n < 60; ++n) writeFile(folder + "/" + nth(n), "old");
    writeFile(folder + "/mine.replay", "a copy the player made");
    ReplaySaveResult second = saveReplay(folder, "DAUBRIXR second", "battle", false);
    ASSERT_TRUE(second.saved) << second.error;
    EXPECT_NE(second.path, first.path);
    // The second save finds 62 replays with its own, and the oldest twelve, nth(0) to nth(11), are
    // removed.
    std::vector<std::string> left = namesIn(folder);
    // The 50 newest (the two saved and 48 of the old ones) and the player's copy.
    EXPECT_EQ(left.size(), 51u);
    EXPECT_TRUE(exists(first.path));
    EXPECT_TRUE(exists(folder + "/mine.replay"));
    EXPECT_FALSE(exists(folder + "/" + nth(11)));
    EXPECT_TRUE(exists(folder + "/" + nth(12)));
    // A leftover temporary file would show that a save was not finished or not cleaned up.
    for (const std::string& n : left) EXPECT_EQ(n.find(".tmp"), std::string::npos) << n;

    // An empty folder name is reported as an error in the result.
    ReplaySaveResult none = saveReplay("", "bytes", "battle", false);
    EXPECT_FALSE(none.saved);
    EXPECT_FALSE(none.error.empty());
}

TEST(ReplayStore, APublishedFileNeverReplacesOneThatIsThere) {
    TempFolder root;
    const std::string path = root.file("taken.replay");
    writeFile(path, "the old one");
    bool existed = false;
    std::string error;
    EXPECT_FALSE(platform::publishNewFile(path, "new", existed, error));
    EXPECT_TRUE(existed);
    EXPECT_EQ(readFile(path), "the old one");
    // The refused attempt leaves no temporary file beside the old one.
    EXPECT_EQ(namesIn(root.path()), std::vector<std::string>{"taken.replay"});
    EXPECT_TRUE(platform::publishNewFile(root.file("free.replay"), "new", existed, error)) << error;
    // `existed` is still true from the first call, so this shows that a successful call sets it
    // back.
    EXPECT_FALSE(existed);
    EXPECT_EQ(readFile(root.file("free.replay")), "new");
    EXPECT_EQ(namesIn(root.path()).size(), 2u);
}

}  // namespace
