// The settings file's lines: what reads as a setting, and what a write-back leaves alone.
#include "config/config_file.h"

#include <gtest/gtest.h>

namespace {

// Each case goes through a full round: parse, compare the entries and the odd lines, write back
// with toText(), then parse that text again and compare once more. A new case therefore has to be
// right in both directions, and its expected text must itself be stable when read and written
// again.
TEST(ConfigFile, ReadsNamesAndValuesAndKeepsEveryLine) {
    const struct {
        const char* what;
        std::string text;
        std::vector<std::pair<std::string, std::string>> entries;
        // Line numbers count from 1, and an odd line still stays in the written text: of "just
        // words", "= 3", "bad name = 4" and "ok = 5", the first three are odd and all four are
        // written back.
        std::vector<int> oddLines;
        std::string rewritten;  // toText() without any change
    } cases[] = {
        {"empty", "", {}, {}, ""},
        {"blanks round the equals sign",
         "a=1\n  b  =  two words  \n",
         {{"a", "1"}, {"b", "two words"}},
         {},
         "a=1\n  b  =  two words  \n"},
        {"an empty value", "a =\n", {{"a", ""}}, {}, "a =\n"},
        {"comments",
         "# a = 1\n ; b = 2\nc = 3 # not a comment\n",
         {{"c", "3 # not a comment"}},
         {},
         "# a = 1\n ; b = 2\nc = 3 # not a comment\n"},
        {"CRLF and a byte-order mark",
         "\xEF\xBB\xBF"
         "a = 1\r\nb = 2\r\n",
         {{"a", "1"}, {"b", "2"}},
         {},
         "a = 1\nb = 2\n"},
        {"no line end at the end", "a = 1", {{"a", "1"}}, {}, "a = 1\n"},
        {"lines that are no settings",
         "just words\n= 3\nbad name = 4\nok = 5\n",
         {{"ok", "5"}},
         {1, 2, 3},
         "just words\n= 3\nbad name = 4\nok = 5\n"},
        {"the value may hold an equals sign", "a = b = c\n", {{"a", "b = c"}}, {}, "a = b = c\n"},
        // What two converters or two editors in a row leave: the line reads as meant, and
        // the written text reads the same again.
        {"CRCRLF line ends",
         "a = 1\r\r\nb = 2\r\r\n",
         {{"a", "1"}, {"b", "2"}},
         {},
         "a = 1\nb = 2\n"},
        {"two byte-order marks",
         "\xEF\xBB\xBF\xEF\xBB\xBF"
         "a = 1\n",
         {{"a", "1"}},
         {},
         "a = 1\n"},
        {"a NUL in a value",
         std::string("a = 1\0 2\nb = 3\n", 15),
         {{"a", std::string("1\0 2", 4)}, {"b", "3"}},
         {},
         std::string("a = 1\0 2\nb = 3\n", 15)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ConfigFile file;
        file.parse(c.text);
        std::vector<std::pair<std::string, std::string>> entries;
        // Only name and value are copied, so a failure here never comes from an entry's line
        // number.
        for (const ConfigFile::Entry& e : file.entries()) entries.emplace_back(e.name, e.value);
        EXPECT_EQ(entries, c.entries);
        std::vector<int> odd;
        for (const ConfigFile::Entry& e : file.oddLines()) odd.push_back(e.line);
        EXPECT_EQ(odd, c.oddLines);
        // Spaces round the equals sign survive, but line ends become a plain newline, leading
        // byte-order marks go and a missing last line end is added.
        EXPECT_EQ(file.toText(), c.rewritten);
        // A write-back never changes how a line reads.
        ConfigFile again;
        again.parse(file.toText());
        std::vector<std::pair<std::string, std::string>> reread;
        for (const ConfigFile::Entry& e : again.entries()) reread.emplace_back(e.name, e.value);
        EXPECT_EQ(reread, entries);
        EXPECT_EQ(again.toText(), file.toText());
    }
}

TEST(ConfigFile, TheLastLineOfANameCountsAndIsTheOneChanged) {
    ConfigFile file;
    file.parse("# mine\nvolume = 10\nother = x\nvolume = 20\n");
    std::string value;
    ASSERT_TRUE(file.find("volume", value));
    EXPECT_EQ(value, "20");
    EXPECT_FALSE(file.find("Volume", value));  // names are exact

    file.set("volume", "30");
    EXPECT_EQ(file.toText(), "# mine\nvolume = 10\nother = x\nvolume = 30\n");
    // A name that has no line yet gets one at the end, and find() sees it without another parse.
    file.set("added", "1");
    EXPECT_EQ(file.toText(), "# mine\nvolume = 10\nother = x\nvolume = 30\nadded = 1\n");
    ASSERT_TRUE(file.find("added", value));
    EXPECT_EQ(value, "1");

    // A line changed between others keeps its place, and reads as changed.
    file.parse("a = 1\r\nb = 2\nc = 3");
    // The parse above replaced the earlier content, as the text below holds just these three
    // lines. The later line is set first and then "a" grows from one character to three, so
    // reading "b" back afterwards shows that a change before it did not disturb it.
    file.set("b", "20");
    file.set("a", "x y");
    EXPECT_EQ(file.toText(), "a = x y\nb = 20\nc = 3\n");
    ASSERT_TRUE(file.find("b", value));
    EXPECT_EQ(value, "20");
    ASSERT_TRUE(file.find("a", value));
    EXPECT_EQ(value, "x y");
}

}  // namespace
