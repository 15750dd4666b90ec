/*
 * Builds the text of a ranking file from rows of names and scores, then derives damaged,
 * re-encoded or oddly placed variants of it, each paired with the table expected from it. The rows
 * pass through HighScoreTable, so the values carry the scrambling the game itself applies. Small
 * helpers find one value or line by its quoted name and change only that. Nothing touches the disk
 * while the list is built: each case holds a prepare function with its own copy of the bytes, and
 * a test calls it with its data folder.
 */
#include "tests/support/ranking_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <random>
#include <utility>

#include "base/string_list.h"
#include "platform/registry_file.h"
#include "tests/support/temp_folder.h"

namespace {

// The table is made with one slot per row, so the loop fills it completely and writeLines has no
// row left at its initial value.
std::unique_ptr<HighScoreTable> tableOf(const std::vector<Row>& rows) {
    std::unique_ptr<HighScoreTable> table(new HighScoreTable(static_cast<unsigned>(rows.size())));
    table->setKey(GameString(DAUBRIX_SCRAMBLE_KEY));
    for (unsigned i = 0; i < rows.size(); ++i) {
        table->at(i).setName(GameString(rows[i].name.c_str()));
        table->at(i).setScore(rows[i].score);
    }
    return table;
}

// The stored text of value `name` ("Rank003") in a file's text, as offsets of its quotes.
bool valueSpan(const std::string& file, const std::string& name, size_t& begin, size_t& end) {
    size_t at = file.find("\"" + name + "\"=\"");
    if (at == std::string::npos) return false;
    // Skips the name, its two quotes, the equals sign and the value's opening quote: for Rank003
    // that is 7 + 4 = 11 characters.
    begin = at + name.size() + 4;
    // The value runs to the next quote, with no regard for escapes; the hex digits of a scrambled
    // row contain neither quotes nor backslashes.
    end = file.find('"', begin);
    return end != std::string::npos;
}

std::string withValue(std::string file, const std::string& name,
                      const std::function<std::string(std::string)>& f) {
    size_t b = 0, e = 0;
    // An unknown name gives the file back unchanged, so a case must name a value that gameFile
    // wrote, or it tests an undamaged file.
    if (!valueSpan(file, name, b, e)) return file;
    return file.replace(b, e - b, f(file.substr(b, e - b)));
}

std::string withoutLineOf(std::string file, const std::string& value) {
    size_t at = file.find("\"" + value + "\"=");
    // Takes the line end along with the line. On a last line without one, npos + 1 is 0 and 0 - at
    // wraps to a huge count, which erase cuts down to the rest of the string.
    return at == std::string::npos ? file : file.erase(at, file.find('\n', at) + 1 - at);
}

std::vector<Row> withRow(std::vector<Row> rows, size_t i, Row r) {
    // The rows came in by value, so the caller's table stays as it was; i must be an existing row.
    rows[i] = r;
    return rows;
}

// The registry editor's export: UTF-16, little-endian, behind its mark, CRLF line ends.
std::string editorExport(const std::string& text) {
    std::string out = "\xFF\xFE";
    for (char c : text) {
        // The length 2 is needed because a plain C string would stop at the zero byte. A newline
        // becomes 0D 00 0A 00 and an 'A' becomes 41 00; this widening holds for ASCII text only.
        if (c == '\n') out += std::string("\r\0", 2);
        out += std::string(1, c) + '\0';
    }
    return out;
}

// Leaves check empty and asideName at its default; the cases that need others set them afterwards.
RankingFileCase fileCase(const char* name, std::function<void(const std::string&)> prepare,
                         std::vector<Row> shown, std::optional<bool> asideWhenOpened,
                         std::optional<bool> asideWhenEntered) {
    RankingFileCase c;
    c.name = name;
    c.prepare = std::move(prepare);
    c.shown = std::move(shown);
    c.asideWhenOpened = asideWhenOpened;
    c.asideWhenEntered = asideWhenEntered;
    return c;
}

}  // namespace

const std::vector<Row>& playedRows() {
    // Scores are in tenths. The two new rows push the defaults' 100 and 50 off the end, which
    // keeps the table at ten rows.
    static const std::vector<Row> rows = {
        {"ADA", 734}, {"KOVRIN", 500}, {"KOVRIN", 450}, {"KOVRIN", 400}, {"KOVRIN", 350},
        {"BO", 333},  {"KOVRIN", 300}, {"KOVRIN", 250}, {"KOVRIN", 200}, {"KOVRIN", 150}};
    return rows;
}

std::string gameFile(const std::vector<Row>& rows) {
    StringList lines;
    tableOf(rows)->writeLines(lines);
    std::string text =
        "Windows Registry Editor Version 5.00\n\n[HKEY_LOCAL_MACHINE\\Software\\Kovrin\\Daubrix]\n";
    for (unsigned i = 0; i < lines.count(); ++i) {
        char name[32];
        // Value names count from 1 with three digits, so the row at index 5 is Rank006.
        std::snprintf(name, sizeof name, "Rank%03u", i + 1);
        text += "\"" + std::string(name) + "\"=\"" + lines.at(i).text() + "\"\n";
    }
    return text;
}

std::vector<RankingFileCase> rankingFileCases() {
    const std::vector<Row>& played = playedRows();
    const std::vector<Row> defaults = defaultRows();
    const std::string own = gameFile(played);
    // The inner function keeps its own copy of the bytes, since it runs after this function's
    // locals are gone.
    auto put = [](const std::string& bytes) {
        return [bytes](const std::string& data) { writeFile(data + "/registry.reg", bytes); };
    };
    std::vector<Row> longName = played;
    // Index 3 is the fourth row, and 400 is the score it already had, so the length of the name is
    // the only difference.
    longName[3] = {std::string(130, 'L'), 400};
    std::string huge = own + "\n[HKEY_CURRENT_USER\\Software\\Other]\n";
    // The filler goes under another key after a complete table, so size is what sets this file
    // apart and not a damaged row.
    for (int i = 0; huge.size() <= platform::RegistryFile::kMaxFileSize; ++i)
        huge += "\"Value" + std::to_string(i) + "\"=\"" + std::string(200, 'v') + "\"\n";
    std::string hugeComments = own;
    while (hugeComments.size() <= platform::RegistryFile::kMaxFileSize)
        hugeComments += "; " + std::string(1000, 'x') + "\n";
    // The fixed seed gives the same bytes in each run, so a failure can be repeated.
    std::mt19937 rng(99);
    std::string garbage(4096, '\0');
    for (char& c : garbage) c = static_cast<char>(rng());
    // Offset just past the opening quote of the sixth value: cutting at sixth + 5 leaves five
    // digits and no closing quote.
    size_t sixth = 0, sixthEnd = 0;
    valueSpan(own, "Rank006", sixth, sixthEnd);
    auto unpinned = std::nullopt;

    // The cut lengths below count two digits a character: 12 digits are the six letters of KOVRIN,
    // and 8 are "ADA" with its comma.
    std::vector<RankingFileCase> cases = {
        fileCase("TheGamesOwnFile", put(own), played, false, false),
        fileCase("RegistryEditorExport", put(editorExport(own)), played, false, true),
        fileCase("Regedit4Header", put("REGEDIT4" + own.substr(own.find('\n'))), played, false,
                 true),
        fileCase("BlankLineBeforeTheHeader", put("\r\n" + own), played, false, false),
        fileCase("Garbage", put(garbage), defaults, unpinned, unpinned),
        fileCase("Empty", put(""), defaults, unpinned, unpinned),
        fileCase("HeaderOnly", put("Windows Registry Editor Version 5.00\n"), defaults, unpinned,
                 unpinned),
        fileCase("CutInTheSixthRow", put(own.substr(0, sixth + 5)), defaults, true, true),
        fileCase("FifthRowMissing", put(withoutLineOf(own, "Rank005")), defaults, true, true),
        fileCase("NameOf130Characters", put(gameFile(longName)), defaults, true, true),
        fileCase("OverOneMebibyteOfComments", put(hugeComments), defaults, unpinned, unpinned),
        fileCase("OverOneMebibyteWithOtherKeys", put(huge), defaults, true, true),
        fileCase("RowTooLongToRead",
                 put(withValue(own, "Rank002", [](std::string) { return std::string(300, 'A'); })),
                 defaults, unpinned, unpinned),
        // Each byte of the name is two hex digits and the key runs from the line's start,
        // so the first digits of a line are its name alone: no comma.
        fileCase("ThirdRowWithoutComma",
                 put(withValue(own, "Rank003", [](std::string v) { return v.substr(0, 12); })),
                 withRow(played, 2, {"ERROR", 0}), unpinned, unpinned),
        fileCase("FourthRowNotHex",
                 put(withValue(own, "Rank004", [](std::string) { return std::string("ZZZZ"); })),
                 withRow(played, 3, {"ERROR", 0}), unpinned, unpinned),
        // "ADA," and nothing after the comma.
        fileCase("TopScoreMissing",
                 put(withValue(own, "Rank001", [](std::string v) { return v.substr(0, 8); })),
                 withRow(played, 0, {"ADA", 0}), unpinned, unpinned),
        // A longer table's row (a newer version, a sync tool, a hand edit) spoils nothing:
        // the known rows read and the value stays in the file.
        fileCase("EleventhRow", put(own + "\"Rank011\"=\"0A15767A057E0D\"\n"), played, false,
                 false),
    };
    // This belongs to EleventhRow, which must stay last in the list above for back() to reach it.
    cases.back().check = [](const std::string& data) {
        EXPECT_NE(readFile(data + "/registry.reg").find("\"Rank011\"=\"0A15767A057E0D\""),
                  std::string::npos);
    };

    // The usual name for the kept copy is already taken, so the file is expected under the next
    // one, and the older copy must keep its content.
    RankingFileCase keptCopy = fileCase(
        "KeptCopyAlreadyThere",
        [own](const std::string& data) {
            writeFile(data + "/registry.reg", withoutLineOf(own, "Rank002"));
            writeFile(data + "/registry.reg.bak", "an older copy");
        },
        defaults, true, true);
    keptCopy.asideName = "registry.reg.bak.1";
    keptCopy.check = [](const std::string& data) {
        EXPECT_EQ(readFile(data + "/registry.reg.bak"), "an older copy");
    };
    cases.push_back(keptCopy);

    RankingFileCase folder = fileCase(
        "LeftoverTemporaryFolder",
        [own](const std::string& data) {
            writeFile(data + "/registry.reg", own);
            // ASSERT_EQ returns from the function it stands in, which works here because the
            // lambda returns nothing.
            ASSERT_EQ(mkdir((data + "/registry.reg.tmp").c_str(), 0700), 0);
        },
        played, false, false);
    folder.check = [](const std::string& data) {
        struct stat st;
        EXPECT_TRUE(stat((data + "/registry.reg.tmp").c_str(), &st) == 0 && S_ISDIR(st.st_mode));
    };
    cases.push_back(folder);

    // The link's target is relative to the data folder. Writing through the leftover link would
    // change the file outside, which the check would notice.
    RankingFileCase link = fileCase(
        "LeftoverTemporaryLink",
        [own](const std::string& data) {
            writeFile(data + "/registry.reg", own);
            writeFile(data + "/../outside", "someone's file");
            ASSERT_EQ(symlink("../outside", (data + "/registry.reg.tmp").c_str()), 0);
        },
        played, false, false);
    link.check = [](const std::string& data) {
        EXPECT_EQ(readFile(data + "/../outside"), "someone's file");
        EXPECT_FALSE(exists(data + "/registry.reg.tmp")) << "a stale name, cleaned";
    };
    cases.push_back(link);

    // The leftover holds only the first 40 bytes of a table, as an interrupted write might leave
    // it; it must be gone afterwards and never be read as the ranking.
    RankingFileCase stale = fileCase(
        "StaleTemporaryFiles",
        [own](const std::string& data) {
            writeFile(data + "/registry.reg", own);
            writeFile(data + "/registry.reg.tmp-Xy12Zq", own.substr(0, 40));
        },
        played, false, false);
    stale.check = [](const std::string& data) {
        EXPECT_FALSE(exists(data + "/registry.reg.tmp-Xy12Zq"));
    };
    cases.push_back(stale);

    RankingFileCase linked = fileCase(
        "LinkToThePlayersOwnFile",
        [own](const std::string& data) {
            writeFile(data + "/../outside", own);
            ASSERT_EQ(symlink("../outside", (data + "/registry.reg").c_str()), 0);
        },
        played, false, false);
    linked.check = [](const std::string& data) {
        struct stat st;
        // lstat looks at the link itself; stat would follow it and report the regular file behind
        // it.
        ASSERT_EQ(lstat((data + "/registry.reg").c_str(), &st), 0);
        EXPECT_TRUE(S_ISLNK(st.st_mode)) << "the link stays a link";
        EXPECT_EQ(readFile(data + "/../outside"), readFile(data + "/registry.reg"));
    };
    cases.push_back(linked);
    return cases;
}

// googletest finds this overload through the type's namespace and prints the name in place of the
// object's raw bytes.
void PrintTo(const RankingFileCase& c, std::ostream* out) { *out << c.name; }
