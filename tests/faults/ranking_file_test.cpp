// The ranking table's file as a player's machine may have it: damaged, cut short, huge,
// unreadable, or no folder to write it in. The game always runs; it shows what the table's
// rules make of the file; and what it saves at exit is a whole table.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <random>

#include "base/high_score_entry.h"
#include "tests/faults/fault_fixture.h"

namespace {

using faults::Row;

// The table a run saved: ADA 73.4 and BO 33.3 entered into the defaults.
const std::vector<Row> SavedRows = {
    {"ADA", 734}, {"KOVRIN", 500}, {"KOVRIN", 450}, {"KOVRIN", 400}, {"KOVRIN", 350},
    {"BO", 333},  {"KOVRIN", 300}, {"KOVRIN", 250}, {"KOVRIN", 200}, {"KOVRIN", 150}};

// registry.reg as the game writes it for SavedRows.
std::string savedFile() {
    TempFolder folder;
    platform::setRegistryDirectory(folder.path());
    {
        platform::HeadlessPlatform platform;
        GameApp app(platform);
        app.highScores->insert(HighScoreEntry(GameString("ADA"), 734));
        app.highScores->insert(HighScoreEntry(GameString("BO"), 333));
    }
    platform::setRegistryDirectory("");
    return readFile(folder.file("registry.reg"));
}

// The stored text of value `name` ("Rank003") in a file's text, as offsets of its quotes.
bool valueSpan(const std::string& file, const std::string& name, size_t& begin, size_t& end) {
    size_t at = file.find("\"" + name + "\"=\"");
    if (at == std::string::npos) return false;
    begin = at + name.size() + 4;
    end = file.find('"', begin);
    return end != std::string::npos;
}

std::string withValue(std::string file, const std::string& name,
                      const std::function<std::string(std::string)>& f) {
    size_t b = 0, e = 0;
    if (!valueSpan(file, name, b, e)) return file;
    return file.replace(b, e - b, f(file.substr(b, e - b)));
}

std::string withoutLineOf(std::string file, const std::string& name) {
    size_t at = file.find("\"" + name + "\"=");
    if (at == std::string::npos) return file;
    return file.erase(at, file.find('\n', at) + 1 - at);
}

std::vector<Row> withRow(std::vector<Row> rows, size_t i, Row r) {
    rows[i] = r;
    return rows;
}

struct FileCase {
    const char* name;
    std::function<std::string(const std::string& saved)> damage;
    std::vector<Row> shown;  // the table the game starts with
};

std::vector<FileCase> fileCases() {
    const std::vector<Row> defaults = faults::defaultRows();
    return {
        {"Intact", [](const std::string& s) { return s; }, SavedRows},
        {"Garbage",
         [](const std::string&) {
             std::mt19937 rng(99);
             std::string bytes(4096, '\0');
             for (char& c : bytes) c = static_cast<char>(rng());
             return bytes;
         },
         defaults},
        {"Empty", [](const std::string&) { return std::string(); }, defaults},
        {"HeaderOnly",
         [](const std::string&) { return std::string("Windows Registry Editor Version 5.00\n"); },
         defaults},
        {"CutInTheSixthRow",
         [](const std::string& s) {
             size_t b = 0, e = 0;
             valueSpan(s, "Rank006", b, e);
             return s.substr(0, b + 5);
         },
         defaults},
        {"Huge",
         [](const std::string& s) {
             std::string big = s;
             while (big.size() <= platform::RegistryFile::kMaxFileSize)
                 big += "; " + std::string(1000, 'x') + "\n";
             return big;
         },
         defaults},
        {"FifthRowMissing", [](const std::string& s) { return withoutLineOf(s, "Rank005"); },
         defaults},
        {"EleventhRow", [](const std::string& s) { return s + "\"Rank011\"=\"0A15767A057E0D\"\n"; },
         defaults},
        {"RowTooLongToRead",
         [](const std::string& s) {
             return withValue(s, "Rank002", [](std::string) { return std::string(300, 'A'); });
         },
         defaults},
        // Each byte of the name is two hex digits and the key runs from the line's start,
        // so the first digits of a line are its name alone: no comma.
        {"ThirdRowWithoutComma",
         [](const std::string& s) {
             return withValue(s, "Rank003", [](std::string v) { return v.substr(0, 12); });
         },
         withRow(SavedRows, 2, {"ERROR", 0})},
        {"FourthRowNotHex",
         [](const std::string& s) {
             return withValue(s, "Rank004", [](std::string) { return std::string("ZZZZ"); });
         },
         withRow(SavedRows, 3, {"ERROR", 0})},
        // "ADA," and nothing after the comma.
        {"TopScoreMissing",
         [](const std::string& s) {
             return withValue(s, "Rank001", [](std::string v) { return v.substr(0, 8); });
         },
         withRow(SavedRows, 0, {"ADA", 0})},
    };
}

void PrintTo(const FileCase& c, std::ostream* out) {
    *out << c.name;
}

class DamagedFile : public ::testing::TestWithParam<FileCase> {};

// The game starts on the damaged file, shows the table the rules make of it, takes a new
// name in a ranking round, and at exit writes a whole table that the next start reads.
TEST_P(DamagedFile, ShowsWhatTheRulesSayAndSavesAWholeTable) {
    const FileCase& c = GetParam();
    TempFolder folder;
    const std::string damaged = c.damage(savedFile());
    writeFile(folder.file("registry.reg"), damaged);

    std::vector<Row> atExit;
    bool entered = false;
    {
        TestGame game(5);
        // The game loaded its own empty folder (the defaults); loading again from the
        // damaged file is the start-up load on that file.
        platform::setRegistryDirectory(folder.path());
        game.app().highScores->load(GameString(RankingKeyPath));
        ASSERT_EQ(faults::rowsOf(*game.app().highScores), c.shown);

        drive::Player player(game);
        ASSERT_TRUE(player.toTitle() && player.menuChoose(TitleRankingMode, 3) &&
                    player.menuTap(drive::key::Return) && player.untilScene(SceneRanking, 100))
            << player.failure();
        // The ranking screen draws whatever names the file gave.
        ASSERT_TRUE(player.frames(30)) << player.failure();
        ASSERT_TRUE(player.menuTap(drive::key::Return) && player.untilScene(SceneMatch, 100))
            << player.failure();
        std::mt19937 rng(2);
        while (game.app().sceneId == SceneMatch &&
               game.app().matchScene->phase() != PhaseNameEntry && player.framesRun() < 4000) {
            player.steerRandomly(rng);
            ASSERT_TRUE(player.frame()) << player.failure();
        }
        player.releaseSteering();
        if (game.app().sceneId == SceneMatch && game.app().matchScene->phase() == PhaseNameEntry) {
            ASSERT_TRUE(player.typeName("NEW", rng) && player.untilScene(SceneRanking, 10))
                << player.failure();
            entered = true;
        }
        ASSERT_TRUE(player.frames(30)) << player.failure();
        atExit = faults::rowsOf(*game.app().highScores);
        ASSERT_TRUE(player.menuTap(drive::key::Escape) && player.untilScene(SceneTitle, 100))
            << player.failure();
        ASSERT_TRUE(player.menuChoose(TitleExit, 3) && player.menuTap(drive::key::Return) &&
                    player.until([&] { return game.app().liveScenes() == 0; }, 100, "the quit"))
            << player.failure();
        EXPECT_TRUE(game.platform().messages().empty());
    }
    EXPECT_TRUE(entered) << "the round's score should enter the table shown";
    // Nothing shown at the start is lost but the row the new name pushed out.
    std::vector<Row> others = atExit;
    for (size_t i = 0; i < others.size(); ++i)
        if (others[i].name == "NEW") {
            others.erase(others.begin() + static_cast<long>(i));
            break;
        }
    std::vector<Row> kept(c.shown.begin(), c.shown.end() - (entered ? 1 : 0));
    EXPECT_EQ(others, kept);

    const std::string saved = readFile(folder.file("registry.reg"));
    // Nothing of the player's file is lost: it was read as the table, or the new file holds
    // all of it (a bare header), or it is still there beside it.
    if (c.shown == SavedRows) {
        EXPECT_FALSE(exists(folder.file("registry.reg.bak")));
    } else {
        EXPECT_TRUE(saved.compare(0, damaged.size(), damaged) == 0 ||
                    readFile(folder.file("registry.reg.bak")) == damaged);
    }
    for (int n = 1; n <= 10; ++n) {
        char name[16];
        std::snprintf(name, sizeof name, "\"Rank%03d\"=\"", n);
        EXPECT_NE(saved.find(name), std::string::npos) << name << " not saved";
    }
    if (std::string(c.name) == "EleventhRow") {
        // A value that is no row of the table is left alone, so every start falls back to
        // the defaults while it is there.
        EXPECT_NE(saved.find("\"Rank011\""), std::string::npos);
        EXPECT_EQ(faults::tableAtNextStart(folder.path()), faults::defaultRows());
    } else {
        EXPECT_EQ(faults::tableAtNextStart(folder.path()), atExit);
    }
}

INSTANTIATE_TEST_SUITE_P(Files, DamagedFile, ::testing::ValuesIn(fileCases()),
                         [](const ::testing::TestParamInfo<FileCase>& info) {
                             return std::string(info.param.name);
                         });

// A registry file that exists but cannot be read (here a folder of that name) is never
// written over: its table may still be good. The game runs on the defaults.
TEST(UnreadableFile, IsLeftAsItWas) {
    TempFolder folder;
    ASSERT_EQ(::mkdir(folder.file("registry.reg").c_str(), 0700), 0);
    EXPECT_EQ(faults::tableAtNextStart(folder.path()), faults::defaultRows());
    struct stat st;
    ASSERT_EQ(::stat(folder.file("registry.reg").c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
}

// A regular file where the data folder (or one of its parents) should be: nothing can be
// saved. The game shows the defaults, plays, says why each save failed (the message box
// comes at exit), and leaves the file alone.
class BlockedFolder : public ::testing::TestWithParam<std::string> {};

TEST_P(BlockedFolder, NothingSavedTheFailureSaidGameRuns) {
    TempFolder root;
    const std::string blocker = root.file("daubrix");
    writeFile(blocker, "not a folder\n");
    const std::string dataDir = root.path() + GetParam();

    EXPECT_EQ(faults::tableAtNextStart(dataDir), faults::defaultRows());
    {
        TestGame game(5);
        platform::setRegistryDirectory(dataDir);
        drive::Player player(game);
        ASSERT_TRUE(faults::toNameEntry(player, game)) << player.failure();
        std::mt19937 rng(3);
        ASSERT_TRUE(player.typeName("LOST", rng) && player.untilScene(SceneRanking, 10))
            << player.failure();
        EXPECT_EQ(game.app().rankingSaveFailure(), std::strerror(ENOTDIR));
        ASSERT_TRUE(player.frames(40)) << player.failure();
        game.platform().close();
        game.frame();
        EXPECT_EQ(game.app().liveScenes(), 0);
        EXPECT_TRUE(game.platform().messages().empty());
    }
    EXPECT_EQ(readFile(blocker), "not a folder\n");
    // Nothing was made beside it either (no temporary file left behind).
    EXPECT_FALSE(exists(blocker + ".tmp"));
    EXPECT_FALSE(exists(root.file("registry.reg")));
    EXPECT_FALSE(exists(root.file("registry.reg.tmp")));
}

INSTANTIATE_TEST_SUITE_P(Paths, BlockedFolder, ::testing::Values("/daubrix", "/daubrix/inner"),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                             return info.param == "/daubrix" ? std::string("TheFolderItself")
                                                             : std::string("AParentFolder");
                         });

}  // namespace
