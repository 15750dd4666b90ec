/*
 * Checks GameString and the functions around it: copying, searching and cutting text, hex pairs,
 * scrambling with a key, paths, and the printable form of text for a terminal. Most tests run a
 * table of cases through one call and put the case into the failure message. The scramble tests
 * rest on the hex ones, because scrambled text is two hex digits per byte and unscrambling reads
 * those pairs back before it applies the key. The tests share nothing but the constant key, so
 * they can run in any order.
 */
#include "base/game_string.h"
#include "base/printable_text.h"

#include <gtest/gtest.h>
#include <limits.h>
#include <stdlib.h>

#include <string>
#include <utility>

namespace {

const GameString kKey("Q2W9E4R7T1Y6U3I8O5P0ASDFGHJKL");

// Takes the length from the string itself, so a NUL inside the text would show up in a comparison.
std::string str(const GameString& s) { return std::string(s.text(), s.length()); }

TEST(GameString, ConstructionAndCopies) {
    EXPECT_STREQ(GameString().text(), "");
    EXPECT_STREQ(GameString(static_cast<const char*>(nullptr)).text(), "");
    EXPECT_STREQ(GameString('x').text(), "x");
    // A NUL character makes an empty string, not a string of length 1.
    EXPECT_EQ(GameString('\0').length(), 0u);

    GameString original("abc");
    GameString copy(original);
    GameString assigned;
    assigned = original;
    // Changing the source afterwards must not show in either copy, whether or not they shared a
    // block until now.
    original.append('d');
    EXPECT_STREQ(copy.text(), "abc");
    EXPECT_STREQ(assigned.text(), "abc");

    GameString& same = assigned;
    // Assigning a string to itself must not release the text before it is copied.
    assigned = same;
    EXPECT_STREQ(assigned.text(), "abc");

    // A text of the same length is written into the block the string has; empty texts share
    // one, which nothing may write to; a moved-from string is empty.
    GameString other("xyz");
    assigned = other;
    // The two strings have had the same text since the assignment, so this append shows whether
    // they also share the memory.
    other.append('!');
    EXPECT_STREQ(assigned.text(), "xyz");
    GameString empty, alsoEmpty;
    alsoEmpty = empty;
    // Appending to a string that holds the shared empty text has to give it a block of its own.
    // Otherwise the q would turn up in the empty strings checked below.
    alsoEmpty.append('q');
    empty.trim(TrimBoth, ' ');
    EXPECT_STREQ(empty.text(), "");
    EXPECT_STREQ(GameString().text(), "");
    GameString moved(std::move(assigned));
    EXPECT_STREQ(moved.text(), "xyz");
    EXPECT_STREQ(assigned.text(), "");  // NOLINT: a moved-from string is empty by contract
    // A moved-from string can be assigned to again, and the append that follows shows that it is
    // fully usable.
    assigned = std::move(moved);
    EXPECT_STREQ(assigned.text(), "xyz");
    assigned.append('w');
    EXPECT_STREQ(assigned.text(), "xyzw");
}

TEST(GameString, Append) {
    GameString s("ab");
    // Appending a NUL changes nothing; stored, it would end the text early while the length went
    // on growing.
    s.append('\0');
    EXPECT_STREQ(s.text(), "ab");
    s.append('c').append(GameString("de"));
    EXPECT_STREQ(s.text(), "abcde");
    EXPECT_EQ(s.length(), 5u);
    // Here the source is the string being grown, so its text must still be readable after a new
    // block is made: 5 characters become 10.
    s.append(s);
    EXPECT_STREQ(s.text(), "abcdeabcde");
    EXPECT_STREQ(concat(GameString("x"), GameString("yz")).text(), "xyz");
    EXPECT_STREQ(concat(GameString(), GameString()).text(), "");
}

TEST(GameString, Find) {
    // The search begins at index from itself: in "AB,C" the comma is found from 2 but not from 3.
    // A start at or past the end gives -1.
    struct Case {
        const char* text;
        char ch;
        unsigned from;
        int expected;
    } cases[] = {
        {"AB,C", ',', 0, 2},    {"AB,C", ',', 2, 2}, {"AB,C", ',', 3, -1}, {"AB,C", 'A', 4, -1},
        {"AB,C", 'A', 100, -1}, {"", ',', 0, -1},    {"A,B,", ',', 2, 3},  {"ABC", 'x', 0, -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GameString(c.text).find(c.ch, c.from), c.expected)
            << c.text << " '" << c.ch << "' from " << c.from;
    }
}

TEST(GameString, Substring) {
    // Both ends are included, so 1..3 gives three characters and 0..0 gives one. An end past the
    // text is cut back to the last character. With UINT_MAX, a length worked out as to - from + 1
    // would wrap to 0, yet the whole text is expected.
    struct Case {
        const char* text;
        unsigned from, to;
        const char* expected;
    } cases[] = {
        {"ABCDE", 2, 10, "CDE"},
        {"ABCDE", 5, 9, ""},
        {"ABCDE", 3, 1, ""},
        {"ABCDE", 0, 0, "A"},
        {"ABCDE", 1, 3, "BCD"},
        {"ABCDE", 4, 4, "E"},
        {"ABCDE", 0, UINT_MAX, "ABCDE"},
        {"", 0, 0, ""},
    };
    for (const Case& c : cases) {
        EXPECT_STREQ(GameString(c.text).substring(c.from, c.to).text(), c.expected)
            << c.text << " " << c.from << ".." << c.to;
    }
}

TEST(GameString, Trim) {
    // Only the character given is removed, and only at the ends the mode names. The modes 3 and -1
    // name no end and leave the text as it was.
    struct Case {
        const char* text;
        int mode;
        char ch;
        const char* expected;
    } cases[] = {
        {"  AB  ", TrimBoth, ' ', "AB"},
        {"    ", TrimBoth, ' ', ""},
        {"A,B,", TrimLeading, ',', "A,B,"},
        {"A,B,", TrimTrailing, ',', "A,B"},
        {",,A,", TrimLeading, ',', "A,"},
        {",,A,", TrimBoth, ',', "A"},
        {",,,", TrimLeading, ',', ""},
        {",,,", TrimTrailing, ',', ""},
        {"", TrimBoth, ' ', ""},
        {"AB", TrimBoth, ' ', "AB"},
        {"  AB  ", 3, ' ', "  AB  "},
        {"  AB  ", -1, ' ', "  AB  "},
        {"x", TrimTrailing, 'x', ""},
        {"xAx", TrimTrailing, 'x', "xA"},
    };
    for (const Case& c : cases) {
        GameString s(c.text);
        s.trim(c.mode, c.ch);
        EXPECT_STREQ(s.text(), c.expected) << "'" << c.text << "' mode " << c.mode;
    }
}

TEST(GameStringHex, DigitsAndPairs) {
    EXPECT_STREQ(hexOfByte(0).text(), "00");
    EXPECT_STREQ(hexOfByte(255).text(), "FF");
    EXPECT_STREQ(hexOfByte(165).text(), "A5");

    // Lower case digits are refused, as are short pairs. The answer for a bad pair, '?', is 0x3F,
    // so by itself it cannot be told from the good pair "3F".
    struct Case {
        const char* pair;
        unsigned char expected;
    } cases[] = {{"4A", 74},  {"4a", '?'}, {"G0", '?'}, {"0G", '?'}, {"00", 0},
                 {"FF", 255}, {"A", '?'},  {"", '?'},   {" 1", '?'}};
    for (const Case& c : cases) EXPECT_EQ(byteOfHex(GameString(c.pair)), c.expected) << c.pair;

    for (int b = 0; b < 256; ++b) EXPECT_EQ(byteOfHex(hexOfByte((unsigned char)b)), b);
}

TEST(GameStringScramble, XorWrapsTheKey) {
    const unsigned char input[5] = {1, 2, 3, 4, 5};
    unsigned char output[5];
    xorWithKey(input, output, 5, GameString("AB"));
    // The key starts over after its last character: byte 2 meets 'A' again, and 'A' ^ 3 is 65 ^ 3
    // = 66.
    const unsigned char expected[5] = {'A' ^ 1, 'B' ^ 2, 'A' ^ 3, 'B' ^ 4, 'A' ^ 5};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(output[i], expected[i]) << i;

    // An empty key needs a path of its own, since taking an index modulo its length would divide
    // by zero.
    xorWithKey(input, output, 5, GameString());
    for (int i = 0; i < 5; ++i) EXPECT_EQ(output[i], input[i]) << "empty key copies";
}

TEST(GameStringScramble, RoundTrip) {
    std::string everyByte;
    // Starts at 1 because the text is passed on as a C string, which a NUL would end.
    for (int c = 1; c < 256; ++c) everyByte += char(c);
    const std::string texts[] = {
        "", "A", "KOVRIN,500", std::string(kKey.text()), everyByte, std::string(256, 'z')};
    for (const std::string& text : texts) {
        GameString hex = scramble(GameString(text.c_str()), kKey);
        ASSERT_EQ(hex.length(), 2 * text.size());
        EXPECT_EQ(std::string(hex.text()).find_first_not_of("0123456789ABCDEF"), std::string::npos);
        EXPECT_EQ(str(unscramble(hex, kKey)), text);
    }
}

TEST(GameStringScramble, ShortAndBadHex) {
    EXPECT_STREQ(unscramble(GameString(""), kKey).text(), "");
    // A single digit makes no pair and so gives no character.
    EXPECT_STREQ(unscramble(GameString("4"), kKey).text(), "");
    // A trailing odd digit is ignored.
    std::string hex = std::string(scramble(GameString("AB"), kKey).text());
    EXPECT_STREQ(unscramble(GameString((hex + "7").c_str()), kKey).text(), "AB");
    // A bad pair is '?' before the key is applied.
    std::string bad = "zz" + hex.substr(2);
    // The first key character is 'Q', 0x51, and 0x3F ^ 0x51 is 0x6E, so "nB" is expected. The
    // damage stays within its own pair.
    std::string expected = {char('?' ^ kKey.text()[0]), 'B'};
    EXPECT_EQ(str(unscramble(GameString(bad.c_str()), kKey)), expected);
}

TEST(GameStringScramble, LongInputStaysInTheBuffers) {
    std::string text(1000, 'q');
    GameString hex = scramble(GameString(text.c_str()), kKey);
    // The input is cut at 256 characters, which makes 512 digits. The next check shows that the
    // first 256 are the ones kept.
    EXPECT_EQ(hex.length(), 512u);
    EXPECT_STREQ(hex.text(), scramble(GameString(text.substr(0, 256).c_str()), kKey).text());

    std::string longHex;
    for (int i = 0; i < 700; ++i) longHex += "61";  // never a key character, so no NUL drops out
    GameString plain = unscramble(GameString(longHex.c_str()), kKey);
    // 700 pairs go in and 256 characters come out, the same limit as in the other direction.
    EXPECT_EQ(plain.length(), 256u);
    EXPECT_STREQ(plain.text(), unscramble(GameString(longHex.substr(0, 512).c_str()), kKey).text());
}

TEST(GameStringPaths, DirectoryOf) {
    // The result runs up to and including the last slash, so "dir/" stays whole. A path without a
    // slash gives "/", not an empty string.
    struct Case {
        const char* path;
        const char* expected;
    } cases[] = {
        {"/games/paint", "/games/"},
        {"/a/b/c", "/a/b/"},
        {"paint", "/"},
        {"/paint", "/"},
        {"a", "/"},
        {"", "/"},
        {"dir/", "dir/"},
        {"a/b", "a/"},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(directoryOf(GameString(c.path)).text(), c.expected) << c.path;
}

TEST(GameStringPaths, ExecutableDirectory) {
    char exe[PATH_MAX];
    // On Linux this link leads to the running program, which gives a path found independently of
    // executableDirectory().
    ASSERT_NE(realpath("/proc/self/exe", exe), nullptr);
    std::string dir = executableDirectory().text();
    ASSERT_FALSE(dir.empty());
    EXPECT_EQ(dir.back(), '/');
    EXPECT_EQ(std::string(exe).rfind(dir, 0), 0u) << exe << " not in " << dir;
    // No slash may follow the directory, so it is the program's own folder and not one further up.
    EXPECT_EQ(std::string(exe).find('/', dir.size()), std::string::npos);

    EXPECT_EQ(std::string(quotedPathInExecutableDirectory(GameString("Music01.mid")).text()),
              "\"" + dir + "Music01.mid\"");
}

}  // namespace

// Text from files and paths printed on a terminal: no raw control character gets through.
TEST(PrintableText, ControlCharactersBecomeEscapes) {
    // A std::string with an explicit length is needed for the text with a NUL in it. Some literals
    // are split because a hex escape takes in every hex digit after it: "\x9B1m" would not end at
    // 9B. The bytes C2 and EF also begin ordinary characters, such as C2 A0, so the first byte
    // alone must not decide on an escape.
    const struct {
        std::string in, out;
    } cases[] = {
        {"plain text, UTF-8 é", "plain text, UTF-8 é"},
        {"a\rb\nc\td", "a\\rb\\nc\\td"},
        {std::string("cut\0here", 8), "cut\\0here"},
        {"\x1B[2J\x7F", "\\x1B[2J\\x7F"},
        {"\xC2\x9B"
         "1m",
         "\\u009B1m"},
        {"\xEF\xBB\xBF"
         "bom",
         "\\uFEFFbom"},
        {"\xC2", "\xC2"},
        // Long texts are looked at 8 bytes at a time: escapes anywhere in them, and forms that
        // start in one 8 bytes and end in the next.
        {"0123456789abcdef\rXYZ", "0123456789abcdef\\rXYZ"},
        {"0123456\xC2\x9B"
         "89abcdef",
         "0123456\\u009B89abcdef"},
        {"012345\xEF\xBB\xBF"
         "9abcdefgh",
         "012345\\uFEFF9abcdefgh"},
        {"01234567\x7F", "01234567\\x7F"},
        {"\xC2\xA0 no-break spaces, \xEF\xBC\x81 wide !",
         "\xC2\xA0 no-break spaces, \xEF\xBC\x81 wide !"},
    };
    // The same escapes appended after what a buffer already holds, which stays as it was.
    std::string buffer;
    for (const auto& c : cases) {
        EXPECT_EQ(printableText(c.in), c.out) << c.in;
        // The buffer begins with a raw carriage return, which would come out escaped if the call
        // worked over the whole buffer instead of the added part.
        buffer = "\r kept: ";
        appendPrintableText(buffer, c.in);
        EXPECT_EQ(buffer, "\r kept: " + c.out) << c.in;
    }
}
