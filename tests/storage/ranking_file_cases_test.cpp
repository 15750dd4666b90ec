// The ranking file as a player may have it, through the real daubrix-headless on a scratch
// data folder: the forms the stored file comes in are read, a file whose table cannot be
// read is kept aside before it is first written over, leftovers of killed saves block
// nothing, a link is written through. Each case is run twice: started and ended at once,
// and with a name entered in a ranking round. No case loses a byte of the player's file.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>

#include "tests/storage/storage_fixture.h"

namespace {

using namespace storage;

// A table that differs from the defaults, so falling back to them shows.
const std::vector<Row> Played = {{"ADA", 734},    {"KOVRIN", 500}, {"KOVRIN", 450}, {"KOVRIN", 400},
                                 {"KOVRIN", 350}, {"BO", 333},     {"KOVRIN", 300}, {"KOVRIN", 250},
                                 {"KOVRIN", 200}, {"KOVRIN", 150}};

std::string withoutLineOf(std::string file, const std::string& value) {
    size_t at = file.find("\"" + value + "\"=");
    return at == std::string::npos ? file : file.erase(at, file.find('\n', at) + 1 - at);
}

// The registry editor's export: UTF-16, little-endian, behind its mark, CRLF line ends.
std::string editorExport(const std::string& text) {
    std::string out = "\xFF\xFE";
    for (char c : text) {
        if (c == '\n') out += std::string("\r\0", 2);
        out += std::string(1, c) + '\0';
    }
    return out;
}

struct GameRun {
    int exit = -1;
    std::string out, err;
};

GameRun runGame(const std::string& work, const std::string& dataDir, bool enterAName) {
    std::vector<std::string> args = {headless(), "--trace", "--seed", "4", "--data-dir", dataDir};
    if (enterAName) {
        writeFile(work + "/round.txt", rankingRound(true) + "2400 close\n");
        args.insert(args.end(), {"--input", work + "/round.txt"});
    } else {
        args.insert(args.end(), {"--frames", "5"});
    }
    ChildProcess game;
    GameRun run;
    if (!game.start(args)) return run;
    run.exit = game.wait(60000);
    run.out = game.out();
    run.err = game.err();
    return run;
}

size_t count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

struct FileCase {
    const char* name;
    // Puts the player's files in the data folder `data` (work/data; work/outside is free).
    std::function<void(const std::string& data)> prepare;
    std::vector<Row> shown;  // the table the game starts with
    bool asideWhenOpened;    // starting and ending the game keeps the file aside
    bool asideWhenEntered;   // entering a name does
    const char* asideName;   // where it goes
    // More to see after a name was entered; may be empty.
    std::function<void(const std::string& data)> check;
};

void PrintTo(const FileCase& c, std::ostream* out) {
    *out << c.name;
}

std::vector<FileCase> cases() {
    const std::string own = gameFile(Played);
    const char* bak = "registry.reg.bak";
    auto put = [](const std::string& bytes) {
        return [bytes](const std::string& data) { writeFile(data + "/registry.reg", bytes); };
    };
    std::vector<Row> longName = Played;
    longName[3] = {std::string(130, 'L'), 400};
    std::string huge = own + "\n[HKEY_CURRENT_USER\\Software\\Other]\n";
    for (int i = 0; huge.size() <= platform::RegistryFile::kMaxFileSize; ++i)
        huge += "\"Value" + std::to_string(i) + "\"=\"" + std::string(200, 'v') + "\"\n";
    const size_t cut = own.find("\"Rank006\"=\"") + 15;
    return {
        {"TheGamesOwnFile", put(own), Played, false, false, bak, {}},
        {"RegistryEditorExport", put(editorExport(own)), Played, false, true, bak, {}},
        {"Regedit4Header",
         put("REGEDIT4" + own.substr(own.find('\n'))),
         Played,
         false,
         true,
         bak,
         {}},
        {"BlankLineBeforeTheHeader", put("\r\n" + own), Played, false, false, bak, {}},
        {"ARowMissing", put(withoutLineOf(own, "Rank005")), defaultRows(), true, true, bak, {}},
        {"CutShort", put(own.substr(0, cut)), defaultRows(), true, true, bak, {}},
        {"NameOf130Characters", put(gameFile(longName)), defaultRows(), true, true, bak, {}},
        {"OverOneMebibyteWithOtherKeys", put(huge), defaultRows(), true, true, bak, {}},
        {"KeptCopyAlreadyThere",
         [own](const std::string& data) {
             writeFile(data + "/registry.reg", withoutLineOf(own, "Rank002"));
             writeFile(data + "/registry.reg.bak", "an older copy");
         },
         defaultRows(), true, true, "registry.reg.bak.1",
         [](const std::string& data) {
             EXPECT_EQ(readFile(data + "/registry.reg.bak"), "an older copy");
         }},
        {"LeftoverTemporaryFolder",
         [own](const std::string& data) {
             writeFile(data + "/registry.reg", own);
             ASSERT_EQ(mkdir((data + "/registry.reg.tmp").c_str(), 0700), 0);
         },
         Played, false, false, bak,
         [](const std::string& data) {
             struct stat st;
             EXPECT_TRUE(stat((data + "/registry.reg.tmp").c_str(), &st) == 0 &&
                         S_ISDIR(st.st_mode));
         }},
        {"LeftoverTemporaryLink",
         [own](const std::string& data) {
             writeFile(data + "/registry.reg", own);
             writeFile(data + "/../outside", "someone's file");
             ASSERT_EQ(symlink("../outside", (data + "/registry.reg.tmp").c_str()), 0);
         },
         Played, false, false, bak,
         [](const std::string& data) {
             EXPECT_EQ(readFile(data + "/../outside"), "someone's file");
             EXPECT_FALSE(exists(data + "/registry.reg.tmp")) << "a stale name, cleaned";
         }},
        {"StaleTemporaryFiles",
         [own](const std::string& data) {
             writeFile(data + "/registry.reg", own);
             writeFile(data + "/registry.reg.tmp-Xy12Zq", own.substr(0, 40));
         },
         Played, false, false, bak,
         [](const std::string& data) { EXPECT_FALSE(exists(data + "/registry.reg.tmp-Xy12Zq")); }},
        {"LinkToThePlayersOwnFile",
         [own](const std::string& data) {
             writeFile(data + "/../outside", own);
             ASSERT_EQ(symlink("../outside", (data + "/registry.reg").c_str()), 0);
         },
         Played, false, false, bak,
         [](const std::string& data) {
             struct stat st;
             ASSERT_EQ(lstat((data + "/registry.reg").c_str(), &st), 0);
             EXPECT_TRUE(S_ISLNK(st.st_mode)) << "the link stays a link";
             EXPECT_EQ(readFile(data + "/../outside"), readFile(data + "/registry.reg"));
         }},
    };
}

class PlayersFile : public ::testing::TestWithParam<FileCase> {};

// What the folder holds after a run: the kept copy where one is due, the original where
// the run had nothing to write, no temporary file where it wrote (stale ones are cleaned by
// the next save), and on standard error the one line about the copy.
void expectFolder(const FileCase& c, const std::string& data, const std::string& original,
                  const GameRun& run, bool aside, bool wrote) {
    const std::string note = "the game kept it as " + data + "/" + c.asideName;
    if (aside) {
        EXPECT_EQ(readFile(data + "/" + c.asideName), original) << "the kept copy holds every byte";
        EXPECT_EQ(count(run.err, note), 1u) << run.err;
    } else {
        EXPECT_FALSE(exists(data + "/" + c.asideName));
        EXPECT_EQ(count(run.err, "the game kept it"), 0u) << run.err;
        if (!wrote) {
            EXPECT_EQ(readFile(data + "/registry.reg"), original)
                << "nothing to write, nothing written";
        }
    }
    EXPECT_EQ(run.err.find("could not be saved"), std::string::npos) << run.err;
    if (wrote) {
        for (const std::string& name : namesIn(data))
            EXPECT_EQ(name.find(".tmp-"), std::string::npos) << "a temporary file left: " << name;
    }
}

TEST_P(PlayersFile, StartedAndEndedAtOnce) {
    const FileCase& c = GetParam();
    WorkDir work;
    const std::string data = work.file("data");
    ASSERT_EQ(mkdir(data.c_str(), 0700), 0);
    c.prepare(data);
    const std::string original = readFile(data + "/registry.reg");

    GameRun run = runGame(work.path(), data, false);
    ASSERT_EQ(run.exit, 0) << run.err;
    EXPECT_EQ(rowsAtExit(run.out), c.shown);
    expectFolder(c, data, original, run, c.asideWhenOpened, c.asideWhenOpened);
    EXPECT_EQ(tableIn(data), c.shown);
}

TEST_P(PlayersFile, ANameEntered) {
    const FileCase& c = GetParam();
    WorkDir work;
    const std::string data = work.file("data");
    ASSERT_EQ(mkdir(data.c_str(), 0700), 0);
    c.prepare(data);
    const std::string original = readFile(data + "/registry.reg");

    GameRun run = runGame(work.path(), data, true);
    ASSERT_EQ(run.exit, 0) << run.err;
    const std::vector<Row> entered = withEntry(c.shown, Kim);
    EXPECT_EQ(rowsAtExit(run.out), entered);
    expectFolder(c, data, original, run, c.asideWhenEntered, true);
    EXPECT_EQ(tableIn(data), entered) << "the file holds the table with the new row";
    EXPECT_EQ(readFile(data + "/registry.reg").rfind("Windows Registry Editor Version 5.00\n\n", 0),
              0u)
        << "written in the game's own form";
    if (c.check) c.check(data);
}

INSTANTIATE_TEST_SUITE_P(Cases, PlayersFile, ::testing::ValuesIn(cases()),
                         [](const ::testing::TestParamInfo<FileCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
