// The ranking table through RegistryKey and the registry file in a folder of its own.
#include <dirent.h>
#include <errno.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "base/high_score_table.h"
#include "base/registry_key.h"
#include "platform/registry_file.h"
#include "tests/support/temp_folder.h"
#include "tests/support/ranking_rows.h"

namespace {

const GameString kKey("Q2W9E4R7T1Y6U3I8O5P0ASDFGHJKL");
const GameString kPath("Software\\Kovrin\\Daubrix");
// What fillDefaults gives for ten rows with top 500 and step 50. Seeing these scores after a load
// means the stored table was not taken.
const std::vector<unsigned> kDefaultScores = {500, 450, 400, 350, 300, 250, 200, 150, 100, 50};

// The numbers in the file start at 1 while the table's rows start at 0, so row 4 is stored as
// "Rank005".
std::string rank(unsigned n) {
    char name[16];
    // The largest unsigned value has ten digits, which with "Rank" and the NUL makes 15 bytes, so
    // the buffer is big enough for any n.
    snprintf(name, sizeof name, "Rank%03u", n);
    return name;
}

// The lines of the file that set "RankNNN", in file order.
std::vector<std::string> rankLines(const std::string& text) {
    std::vector<std::string> out;
    size_t pos = 0;
    while ((pos = text.find("\"Rank", pos)) != std::string::npos) {
        size_t end = text.find('\n', pos);
        // On a last line without a newline, end is npos: substr then takes the rest, and the next
        // search starts at npos and ends the loop.
        out.push_back(text.substr(pos, end - pos));
        pos = end;
    }
    return out;
}

std::string withoutLine(const std::string& text, const std::string& prefix) {
    size_t pos = text.find(prefix);
    // A text that lacks the line comes back unchanged. The prefix is passed with its opening
    // quote, so it matches the name of a value and not some text inside one.
    if (pos == std::string::npos) return text;
    return text.substr(0, pos) + text.substr(text.find('\n', pos) + 1);
}

class RankingStorage : public ::testing::Test {
protected:
    void SetUp() override {
        // Has to stop the test here: an empty path given to setRegistryDirectory means the default
        // folder, and the tests would then write to the user's own ranking.
        ASSERT_FALSE(folder.path().empty());
        platform::setRegistryDirectory(folder.path());
        file = folder.file("registry.reg");
    }
    // The directory is a setting of the whole process, so it is put back for the tests that come
    // after.
    void TearDown() override { platform::setRegistryDirectory(""); }

    // The table as GameApp makes it.
    static std::unique_ptr<HighScoreTable> freshTable() {
        std::unique_ptr<HighScoreTable> table(new HighScoreTable(10));
        // The defaults go in before any load, so a load that takes nothing leaves them in place to
        // be seen.
        table->fillDefaults(GameString("KOVRIN"), 500, 50);
        table->setKey(kKey);
        return table;
    }
    static std::unique_ptr<HighScoreTable> loaded() {
        auto table = freshTable();
        // The result of load is not looked at; the tests judge it by the rows that are in the
        // table afterwards.
        table->load(kPath);
        return table;
    }
    // A saved table that differs from the defaults, so falling back to them shows.
    void savePlayed() {
        auto table = freshTable();
        // 731 takes the top row and 402 lands between 450 and 400, so the defaults 100 and 50 drop
        // out.
        table->insert(HighScoreEntry(GameString("ANNA"), 731));
        table->insert(HighScoreEntry(GameString("BOB"), 402));
        table->save(kPath);
        ASSERT_TRUE(exists(file));
    }
    void expectDefaults(const HighScoreTable& table) {
        EXPECT_EQ(scoresOf(table), kDefaultScores);
        EXPECT_EQ(namesOf(table), std::vector<std::string>(10, "KOVRIN"));
    }
    void expectPlayed(const HighScoreTable& table) {
        // The two inserted rows are also checked by name, at rows 0 and 3, since the scores alone
        // would not show that names and scores stayed together.
        EXPECT_EQ(scoresOf(table),
                  (std::vector<unsigned>{731, 500, 450, 402, 400, 350, 300, 250, 200, 150}));
        EXPECT_EQ(table.at(0).name().text(), std::string("ANNA"));
        EXPECT_EQ(table.at(3).name().text(), std::string("BOB"));
    }

    // Everything in the folder but registry.reg itself, sorted.
    std::vector<std::string> leftovers() const {
        std::vector<std::string> names;
        // A folder that cannot be opened gives an empty list, the same as one with nothing left
        // over.
        if (DIR* d = opendir(folder.path().c_str())) {
            while (dirent* e = readdir(d)) {
                std::string n = e->d_name;
                if (n != "." && n != ".." && n != "registry.reg") names.push_back(n);
            }
            closedir(d);
        }
        // readdir returns names in no fixed order, so they are sorted to make the lists
        // comparable.
        std::sort(names.begin(), names.end());
        return names;
    }

    TempFolder folder;
    std::string file;
};

TEST_F(RankingStorage, FreshFolderGivesDefaultsAndTheFirstSaveWritesAllRows) {
    auto table = loaded();
    expectDefaults(*table);
    EXPECT_FALSE(exists(file)) << "loading writes nothing";

    // No row was changed since the load, yet this save has to write, because the file does not
    // hold the rows so far.
    table->save(kPath);
    std::string text = readFile(file);
    // rfind with position 0 looks only at the start of the text, so this checks that the file
    // begins with these lines.
    EXPECT_EQ(text.rfind("Windows Registry Editor Version "
                         "5.00\n\n[HKEY_LOCAL_MACHINE\\Software\\Kovrin\\Daubrix]\n",
                         0),
              0u);
    std::vector<std::string> lines = rankLines(text);
    ASSERT_EQ(lines.size(), 10u);
    for (unsigned i = 0; i < 10; ++i) {
        std::string plain = "KOVRIN," + std::to_string(kDefaultScores[i]);
        // The rows stand in the file in table order, and each value is the scrambled "name,score"
        // in quotes.
        EXPECT_EQ(lines[i], "\"" + rank(i + 1) + "\"=\"" +
                                scramble(GameString(plain.c_str()), kKey).text() + "\"");
    }
}

TEST_F(RankingStorage, SaveAndLoadRoundTrip) {
    savePlayed();
    expectPlayed(*loaded());
}

TEST_F(RankingStorage, MissingRank005GivesDefaultsAndSaveWritesAllAgain) {
    savePlayed();
    // One missing row out of ten is enough to refuse the stored table: the defaults are expected,
    // not nine played rows and a gap.
    writeFile(file, withoutLine(readFile(file), "\"Rank005\""));
    auto table = loaded();
    expectDefaults(*table);
    table->save(kPath);
    EXPECT_EQ(rankLines(readFile(file)).size(), 10u);
}

// Values past the table's own rows (a longer table of a newer version, a sync tool's, a hand
// edit) neither spoil the rows it knows nor are written over, and nothing is kept aside for
// them, at the first save or any later one.
TEST_F(RankingStorage, ValuesPastTheTableAreKeptAndSpoilNothing) {
    savePlayed();
    // Two values next to the ranking rows: a string numbered one past the tenth row, and a number,
    // which is not even the type the table reads.
    const std::string extra = "\"Rank011\"=\"001E61047B0315686204\"\n\"Rank012\"=dword:00000001\n";
    writeFile(file, readFile(file) + extra);
    for (unsigned start = 0; start < 3; ++start) {
        SCOPED_TRACE(start);
        auto table = loaded();
        // Later passes start from a table that already holds CARL, so the played rows are compared
        // only once.
        if (start == 0) expectPlayed(*table);
        // The score grows with each pass, 999, 1000, 1001, so the new row reaches the top and each
        // save has something to write.
        table->insert(HighScoreEntry(GameString("CARL"), 999 + start));
        HighScoreTable::SaveResult result = table->save(kPath);
        EXPECT_TRUE(result.saved);
        EXPECT_EQ(result.keptAside, "");
        EXPECT_FALSE(result.changedOnDisk);
        std::string text = readFile(file);
        EXPECT_NE(text.find(extra), std::string::npos);
        // Ten rows of the table and the two extra values.
        EXPECT_EQ(rankLines(text).size(), 12u);
        EXPECT_EQ(loaded()->at(0).score(), 999 + start);
    }
    EXPECT_EQ(leftovers(), std::vector<std::string>{});
}

TEST_F(RankingStorage, LineWithoutCommaLoadsAsError) {
    savePlayed();
    std::string text = withoutLine(readFile(file), "\"Rank003\"");
    // The line is added at the end of the file, out of order, and still loads as row 2: rows are
    // found by name, not by their place in the file.
    text += "\"Rank003\"=\"" + std::string(scramble(GameString("ABC"), kKey).text()) + "\"\n";
    writeFile(file, text);
    auto table = loaded();
    // A value that is there but has no comma counts as a row, unlike a missing one, so the other
    // nine are still taken.
    EXPECT_EQ(table->at(2).name().text(), std::string("ERROR"));
    EXPECT_EQ(table->at(2).score(), 0u);
    EXPECT_EQ(table->at(0).name().text(), std::string("ANNA"));
    // Row 3 keeps BOB although the row above it now scores 0: loading does not sort the table
    // again.
    EXPECT_EQ(table->at(3).score(), 402u);
}

TEST_F(RankingStorage, ValueLengthAgainstTheReadBuffer) {
    // 255 characters and the NUL fill the 256-byte buffer; one more is counted as missing.
    for (size_t length : {255u, 256u, 5000u}) {
        RegistryKey key;
        ASSERT_TRUE(key.open(RegistryLocalMachine, kPath));
        ASSERT_TRUE(
            key.writeString(GameString("Long"), GameString(std::string(length, 'A').c_str())));
        // Closing writes the value out, and opening again reads it back, so the length limit is
        // tested on what the file holds.
        key.close();
        ASSERT_TRUE(key.open(RegistryLocalMachine, kPath));
        GameString out("unchanged");
        EXPECT_EQ(key.readString(GameString("Long"), out), length <= 255) << length;
        // "unchanged" has 9 letters: a read that fails must leave the caller's string alone and
        // not empty or shorten it.
        EXPECT_EQ(out.length(), length <= 255 ? length : 9u);
    }
}

TEST_F(RankingStorage, OverLongOrNonStringRowsCountAsMissing) {
    // One string too long for the read buffer and two values of other types. Each spoils only
    // Rank004, but like a missing row it turns the load back to the defaults.
    for (const std::string& bad :
         {"\"Rank004\"=\"" + std::string(300, 'A') + "\"",
          std::string("\"Rank004\"=dword:00000010"), std::string("\"Rank004\"=hex:41,42")}) {
        savePlayed();
        std::string text = withoutLine(readFile(file), "\"Rank004\"") + bad + "\n";
        writeFile(file, text);
        expectDefaults(*loaded());
    }
}

TEST_F(RankingStorage, KeyOpensOnlyTheMachineRootAndAPath) {
    RegistryKey key;
    // Neither a root other than the machine's nor an empty path opens the key, and the calls after
    // these show that a key not opened neither writes nor reads.
    EXPECT_FALSE(key.open(7, kPath));
    EXPECT_FALSE(key.open(RegistryLocalMachine, GameString("")));
    GameString out;
    EXPECT_FALSE(key.writeString(GameString("Rank001"), GameString("AB")));
    EXPECT_FALSE(key.readString(GameString("Rank001"), out));
    // Opening works although there is no file yet; it is the read that reports the value as
    // missing.
    EXPECT_TRUE(key.open(RegistryLocalMachine, kPath));
    EXPECT_FALSE(key.readString(GameString("Rank001"), out));
    key.close();
    EXPECT_FALSE(exists(file)) << "nothing changed, nothing written";
}

// One key opened again and again (its file's room is reused) reads only what it was last
// opened on, and nothing once closed.
TEST_F(RankingStorage, AKeyOpenedAgainReadsOnlyWhatItWasLastOpenedOn) {
    RegistryKey key;
    ASSERT_TRUE(key.open(RegistryLocalMachine, kPath));
    ASSERT_TRUE(key.writeString(GameString("Rank001"), GameString("AB")));
    ASSERT_TRUE(key.writeString(GameString("Other"), GameString("kept")));
    ASSERT_TRUE(key.close());
    const std::string saved = readFile(file);
    // The part of the saved file before the first value, so that the bytes built from it below
    // name the same key but hold other values.
    const std::string header = saved.substr(0, saved.find("\"Rank001\""));
    // One step in a row of openings on the same key object. A value left over from the step before
    // would show as a wrong Rank001, or as Other being present where it should not be.
    struct Open {
        const char* what;
        std::string bytes;  // read through openBytes; empty for the file through open
        bool fromFile;
        const char* rank001;  // null: missing
        bool other;
    };
    const Open opens[] = {
        {"the file", "", true, "AB", true},
        {"bytes with another Rank001", header + "\"Rank001\"=\"CD\"\n", false, "CD", false},
        {"no bytes", "", false, nullptr, false},
        {"the file again", "", true, "AB", true},
        {"bytes that are no registry file", "not a registry\n", false, nullptr, false},
    };
    for (const Open& o : opens) {
        SCOPED_TRACE(o.what);
        // Empty bytes and bytes that are no registry file still open without an error; they just
        // hold no values.
        ASSERT_TRUE(o.fromFile ? key.open(RegistryLocalMachine, kPath)
                               : key.openBytes(kPath, o.bytes));
        GameString out("unchanged");
        EXPECT_EQ(key.readString(GameString("Rank001"), out), o.rank001 != nullptr);
        // A failed read leaves the text it was given, so "unchanged" is expected where Rank001 is
        // missing.
        EXPECT_EQ(std::string(out.text()), o.rank001 ? o.rank001 : "unchanged");
        EXPECT_EQ(key.hasValue(GameString("Other")), o.other);
        ASSERT_TRUE(key.close());
        EXPECT_FALSE(key.readString(GameString("Rank001"), out)) << "a closed key reads nothing";
    }
    EXPECT_EQ(readFile(file), saved) << "nothing read was written back";
}

TEST_F(RankingStorage, FailedSaveLeavesTheOldFileWhole) {
    savePlayed();
    const std::string before = readFile(file);
    auto table = loaded();
    table->insert(HighScoreEntry(GameString("NEW"), 999));

    // A disk that fills up halfway through the temporary file.
    struct rlimit old;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    struct rlimit small = old;
    // Only the soft limit is lowered, so it can be raised again afterwards. The ten rows need far
    // more than 100 bytes, so the write stops partway.
    small.rlim_cur = 100;
    // A write past the limit raises SIGXFSZ, which by default ends the process. Ignored, it lets
    // the write fail with EFBIG instead.
    sighandler_t oldHandler = signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    HighScoreTable::SaveResult result = table->save(kPath);
    // Put back before the checks, which may have to print or write themselves, and before the
    // signal handler, so no write can meet the limit while the signal is deadly again.
    setrlimit(RLIMIT_FSIZE, &old);
    signal(SIGXFSZ, oldHandler);
    EXPECT_FALSE(result.saved);
    EXPECT_EQ(result.error, EFBIG);
    // The old file has to be the same byte for byte: the new text goes to a temporary file, and
    // that one did not get finished.
    EXPECT_EQ(readFile(file), before);
    EXPECT_EQ(leftovers(), std::vector<std::string>{}) << "no temporary file left behind";
    expectPlayed(*loaded());

    // And once the way is clear the save goes through.
    result = table->save(kPath);
    // The failed try must not count as a save, or this call would find nothing to write and the
    // NEW row would be lost.
    EXPECT_TRUE(result.saved);
    EXPECT_EQ(result.keptAside, "") << "the rows it replaces are the ones it read";
    EXPECT_EQ(loaded()->at(0).name().text(), std::string("NEW"));
}

TEST_F(RankingStorage, UnusableFoldersSaveNothing) {
    writeFile(folder.file("plain"), "not a folder");
    // In the first case the folder is itself a plain file, in the second a plain file lies on the
    // way to it. Both end in ENOTDIR.
    for (const std::string& dir : {folder.file("plain"), folder.file("plain/sub/deeper")}) {
        platform::setRegistryDirectory(dir);
        auto table = loaded();
        expectDefaults(*table);
        table->insert(HighScoreEntry(GameString("NEW"), 999));
        HighScoreTable::SaveResult result = table->save(kPath);
        EXPECT_FALSE(result.saved);
        EXPECT_EQ(result.error, ENOTDIR) << dir;
    }
    // The plain file that stood in the way must not be removed or replaced by a folder.
    EXPECT_EQ(readFile(folder.file("plain")), "not a folder");

    // registry.reg itself a folder: unreadable, so never written over.
    platform::setRegistryDirectory(folder.path());
    // Here something exists under the file's name but cannot be read as a file. The save has to
    // give up with EISDIR instead of treating it like a missing file.
    ASSERT_EQ(mkdir(file.c_str(), 0700), 0);
    auto table = loaded();
    expectDefaults(*table);
    table->insert(HighScoreEntry(GameString("NEW"), 999));
    HighScoreTable::SaveResult result = table->save(kPath);
    EXPECT_FALSE(result.saved);
    EXPECT_EQ(result.error, EISDIR);
    struct stat st;
    ASSERT_EQ(stat(file.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
}

TEST_F(RankingStorage, DamagedFilesAreSurvived) {
    savePlayed();
    const std::string good = readFile(file);
    // Cut anywhere: a row is either whole or missing, so the table is all or nothing.
    for (size_t cut = 0; cut <= good.size(); cut += 7) {
        // The cut moves on in steps of 7 bytes, from an empty file on, so it falls inside the
        // header, the key's line, names and values alike.
        writeFile(file, good.substr(0, cut));
        auto table = loaded();
        // The default and the played scores differ from the first row on, so any result other than
        // the defaults has to be the complete played table. A mix of the two fails here.
        if (scoresOf(*table) != kDefaultScores) expectPlayed(*table);
    }
    writeFile(file, good);
    expectPlayed(*loaded());

    // The length 13 keeps the NULs in the first text. The second is a good file under a first line
    // that is not a known header, because of the blank in "REGEDIT 4". The third is a good file
    // made larger than kMaxFileSize.
    const std::string damaged[] = {
        std::string("\0\0\0\xFF\xFE garbage", 13),
        "REGEDIT 4\n" + good.substr(good.find('\n') + 1),
        good + std::string(platform::RegistryFile::kMaxFileSize, 'x'),
    };
    for (const std::string& bytes : damaged) {
        writeFile(file, bytes);
        // Removes the copy kept by the pass before, so a .bak found after the save was made by
        // this one.
        unlink((file + ".bak").c_str());
        auto table = loaded();
        expectDefaults(*table);
        // A file that is no registry file is kept aside, then replaced by a good one.
        table->insert(HighScoreEntry(GameString("ANNA"), 731));
        HighScoreTable::SaveResult result = table->save(kPath);
        EXPECT_TRUE(result.saved);
        EXPECT_TRUE(result.otherForm);
        EXPECT_EQ(result.keptAside, file + ".bak");
        // Compared inside EXPECT_TRUE, so a failure does not print the contents, which in the last
        // case are longer than kMaxFileSize.
        EXPECT_TRUE(readFile(file + ".bak") == bytes);
        EXPECT_EQ(loaded()->at(0).name().text(), std::string("ANNA"));
    }
}

// A save never writes over bytes the table did not take in: the old file is kept aside
// first, once. Rows the table loaded, or wrote itself, are replaced freely.
TEST_F(RankingStorage, KeepsAsideWhatASaveWouldLose) {
    // A section under another root, which the ranking does not read. A file with only this has no
    // rows to lose, so nothing is kept aside for it.
    const std::string other = "\n[HKEY_CURRENT_USER\\Other]\n\"Colour\"=dword:00000003\n";
    // What decides is whether the old file holds something the save would destroy. Rows that were
    // loaded, extra values and other sections are not lost, so no copy is made. If a row is
    // missing or unreadable, the old file is copied first, even when no new row was entered. A
    // REGEDIT4 file loads normally but is written in the newer form, so it is copied at the first
    // save that really writes.
    struct Case {
        const char* what;
        std::function<std::string(const std::string& played)> file;
        bool insert;      // a new row is entered before the save
        bool aside;       // the save keeps the old file aside
        bool otherForm;   // because of its form
        bool laterAside;  // only the next save, the first to write, keeps it
    } cases[] = {
        {"the game's own file, a new row", [](const std::string& p) { return p; }, true, false,
         false, false},
        {"the game's own file, nothing new", [](const std::string& p) { return p; }, false, false,
         false, false},
        {"only other keys",
         [&](const std::string&) {
             return std::string("Windows Registry Editor Version 5.00\n") + other;
         },
         true, false, false, false},
        {"Rank005 missing", [](const std::string& p) { return withoutLine(p, "\"Rank005\""); },
         false, true, false, false},
        {"Rank011 extra", [](const std::string& p) { return p + "\"Rank011\"=\"0123\"\n"; }, true,
         false, false, false},
        {"Rank004 not a string",
         [](const std::string& p) {
             // This row makes the load fall back to the defaults, so saving would replace nine
             // good rows the table did not take in.
             return withoutLine(p, "\"Rank004\"") + "\"Rank004\"=dword:00000010\n";
         },
         false, true, false, false},
        {"Rank003 without a comma",
         [](const std::string& p) {
             // The row loads as ERROR with score 0, so what it really held would be gone after the
             // save.
             return withoutLine(p, "\"Rank003\"") + "\"Rank003\"=\"" +
                    scramble(GameString("ABC"), kKey).text() + "\"\n";
         },
         false, true, false, false},
        {"REGEDIT4, nothing new",
         [](const std::string& p) { return "REGEDIT4" + p.substr(p.find('\n')); }, false, false,
         false, true},
        {"REGEDIT4, a new row",
         [](const std::string& p) { return "REGEDIT4" + p.substr(p.find('\n')); }, true, true, true,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const std::string& name : leftovers()) unlink(folder.file(name).c_str());
        // savePlayed has to start without a file: its table has not loaded one, and saving over
        // the last case's file could leave a copy of its own.
        unlink(file.c_str());
        savePlayed();
        const std::string original = c.file(readFile(file));
        writeFile(file, original);
        // Loading comes before the insert, as in the game, so the save can tell the rows it read
        // from those it did not.
        auto table = loaded();
        if (c.insert) table->insert(HighScoreEntry(GameString("NEW"), 999));
        HighScoreTable::SaveResult result = table->save(kPath);
        ASSERT_TRUE(result.saved) << strerror(result.error);
        EXPECT_EQ(result.keptAside, c.aside ? file + ".bak" : "");
        EXPECT_EQ(result.otherForm, c.otherForm);
        if (c.aside) {
            EXPECT_EQ(readFile(file + ".bak"), original);
        }
        if (!c.aside && !c.insert) {
            // Without a new row or anything to repair, the file keeps its bytes, and that includes
            // the old REGEDIT4 header.
            EXPECT_EQ(readFile(file), original) << "nothing to write";
        }
        // Later saves write over what the first one wrote: nothing more is kept.
        table->insert(HighScoreEntry(GameString("LATER"), 998));
        // 998 is high enough for a row in every case, so this save has something to write. For the
        // REGEDIT4 file left alone before, it is the first write, and the copy is made now.
        result = table->save(kPath);
        EXPECT_TRUE(result.saved);
        EXPECT_EQ(result.keptAside, c.laterAside ? file + ".bak" : "");
        if (c.laterAside) {
            EXPECT_EQ(readFile(file + ".bak"), original);
        }
        // At most one copy remains after both saves, and no temporary file.
        EXPECT_EQ(leftovers(), c.aside || c.laterAside
                                   ? std::vector<std::string>{"registry.reg.bak"}
                                   : std::vector<std::string>{});
    }
}

// A table another program wrote while the game ran is not written over blind: its new rows
// join the game's table, and the file as it was is kept aside first.
TEST_F(RankingStorage, AFileChangedSinceTheLoadIsMergedAndKeptAside) {
    // In the first case the file goes from 731, 500, 450 to 731, 640, 500, while the game holds
    // 999, 731, 500. Merged, the table starts 999, 731, 640, 500, and the two lowest played rows,
    // 200 and 150, drop out.
    struct Case {
        const char* what;
        bool playedFirst;  // the folder held a played table when both read it
        bool gameInserts;  // the game entered a row of its own before saving
    } cases[] = {
        {"both played on a played table", true, true},
        {"only the other wrote (the file already holds the merged table)", true, false},
        {"a fresh folder, both played", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const std::string& name : leftovers()) unlink(folder.file(name).c_str());
        unlink(file.c_str());
        if (c.playedFirst) savePlayed();
        auto table = loaded();
        // Both tables have to load before either one saves, so that the game's copy is out of date
        // when its turn comes.
        auto other = loaded();
        other->insert(HighScoreEntry(GameString("ELSE"), 640));
        ASSERT_TRUE(other->save(kPath).saved);
        // The file as the other table left it. This is what must turn up in the copy, not the file
        // the game loaded.
        const std::string replaced = readFile(file);
        if (c.gameInserts) table->insert(HighScoreEntry(GameString("NEW"), 999));
        HighScoreTable::SaveResult result = table->save(kPath);
        EXPECT_TRUE(result.saved);
        EXPECT_TRUE(result.changedOnDisk);
        // Only ELSE is new to the game's table; rows that both sides had from the start are not
        // counted.
        EXPECT_EQ(result.mergedRows, 1u);
        if (c.gameInserts) {
            EXPECT_EQ(result.keptAside, file + ".bak");
            EXPECT_EQ(readFile(file + ".bak"), replaced);
        } else {
            // With no row of its own, the game arrives at exactly the rows in the file, so nothing
            // is overwritten and no copy is needed.
            EXPECT_EQ(result.keptAside, "");
            EXPECT_EQ(readFile(file), replaced) << "nothing to write";
        }
        auto after = loaded();
        std::vector<std::string> rows = namesOf(*after);
        EXPECT_EQ(std::count(rows.begin(), rows.end(), "ELSE"), 1);
        EXPECT_EQ(std::count(rows.begin(), rows.end(), "NEW"), c.gameInserts ? 1 : 0);
        EXPECT_EQ(std::count(rows.begin(), rows.end(), "ANNA"), c.playedFirst ? 1 : 0)
            << "rows both tables share are not doubled";
        // The merged rows must also be in the table in memory. Otherwise the next save would take
        // ELSE out of the file again.
        EXPECT_EQ(namesOf(*table), rows) << "the game goes on with the merged table";
        // The next save has nothing new to merge and keeps nothing more.
        result = table->save(kPath);
        // The save has to remember the file as it now stands, or it would take its own last write
        // for a change by someone else.
        EXPECT_FALSE(result.changedOnDisk);
        EXPECT_EQ(result.keptAside, "");
    }
}

TEST(RegistryDirectory, Default) {
    // An absolute XDG_DATA_HOME is used with the game's folder added. When it is unset, empty or
    // relative, the folder goes under .local/share in HOME.
    struct Case {
        const char* xdg;
        const char* home;
        const char* expected;
    } cases[] = {
        {"/data", "/home/ann", "/data/daubrix"},
        {nullptr, "/home/ann", "/home/ann/.local/share/daubrix"},
        {"", "/home/ann", "/home/ann/.local/share/daubrix"},
        {"relative/path", "/home/ann", "/home/ann/.local/share/daubrix"},
    };
    // Copied into a string because the setenv calls below may change the memory getenv points to.
    std::string oldXdg = getenv("XDG_DATA_HOME") ? getenv("XDG_DATA_HOME") : "";
    // Kept apart from the text, since an empty variable and an unset one are not the same when
    // they are put back.
    bool hadXdg = getenv("XDG_DATA_HOME") != nullptr;
    std::string oldHome = getenv("HOME") ? getenv("HOME") : "";
    // An empty directory drops any earlier setting, so that the environment decides in the cases
    // below.
    platform::setRegistryDirectory("");
    for (const Case& c : cases) {
        if (c.xdg)
            setenv("XDG_DATA_HOME", c.xdg, 1);
        else
            unsetenv("XDG_DATA_HOME");
        setenv("HOME", c.home, 1);
        EXPECT_EQ(platform::registryDirectory(), c.expected) << (c.xdg ? c.xdg : "(unset)");
    }
    // The last case is still in force here: its relative path is ignored and HOME is used.
    EXPECT_EQ(platform::registryFilePath(), "/home/ann/.local/share/daubrix/registry.reg");
    platform::setRegistryDirectory("/elsewhere/");
    // A directory that was set is returned as given, without the game's folder added. Its closing
    // slash stays, and the file path below does not double it.
    EXPECT_EQ(platform::registryDirectory(), "/elsewhere/");
    EXPECT_EQ(platform::registryFilePath(), "/elsewhere/registry.reg");
    // Dropped again before the environment is restored, so later tests find the default as it was.
    platform::setRegistryDirectory("");
    if (hadXdg)
        setenv("XDG_DATA_HOME", oldXdg.c_str(), 1);
    else
        unsetenv("XDG_DATA_HOME");
    setenv("HOME", oldHome.c_str(), 1);
}

}  // namespace
