/*
 * Checks the ranking table in memory: its entries, the default rows, where a new score goes, and
 * the scrambled lines it is written to and read from. The lines are made by writeLines and taken
 * in by readLines, and both need the key set first, or the text will not match. Tests on the
 * fixture start from ten default rows, from 500 down to 50. Tests that need other sizes, or a new
 * table for each case, make their own.
 */
#include "base/high_score_table.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/ranking_rows.h"

namespace {

const GameString kKey("Q2W9E4R7T1Y6U3I8O5P0ASDFGHJKL");

// Gives each test its own table with the key set and the rows 500, 450 and so on down to 50, all
// under one name.
class DefaultTable : public ::testing::Test {
protected:
    DefaultTable() : table(10) {
        table.setKey(kKey);
        table.fillDefaults(GameString("KOVRIN"), 500, 50);
    }
    HighScoreTable table;
};

TEST(HighScoreEntry, Members) {
    HighScoreEntry empty;
    EXPECT_EQ(empty.score(), 0u);
    EXPECT_STREQ(empty.name().text(), "");

    HighScoreEntry a(GameString("ANNA"), 731);
    HighScoreEntry b;
    // The entry is copied, so the changes made to a afterwards must not reach b.
    b.assign(a);
    a.setName(GameString("OTTO"));
    a.setScore(12);
    EXPECT_STREQ(b.name().text(), "ANNA");
    EXPECT_EQ(b.score(), 731u);
    EXPECT_STREQ(a.name().text(), "OTTO");
    EXPECT_EQ(a.score(), 12u);
}

TEST(HighScoreTable, NewRowsAreEmpty) {
    HighScoreTable table(3);
    ASSERT_EQ(table.count(), 3u);
    EXPECT_EQ(scoresOf(table), (std::vector<unsigned>{0, 0, 0}));
    EXPECT_EQ(namesOf(table), (std::vector<std::string>{"", "", ""}));
    // A table without rows has no place for any score, so the answer is -1 and not row 0.
    EXPECT_EQ(HighScoreTable(0).insertPosition(HighScoreEntry(GameString("X"), 5)), -1);
}

TEST(HighScoreTable, FillDefaults) {
    // Scores stop at 0 and do not wrap as unsigned numbers would: with top 100 and step 30 the
    // fourth row is 10, and the fifth is 0, not 10 - 30.
    struct Case {
        unsigned rows, top, step;
        std::vector<unsigned> expected;
    } cases[] = {
        {10, 500, 50, {500, 450, 400, 350, 300, 250, 200, 150, 100, 50}},
        {5, 100, 30, {100, 70, 40, 10, 0}},
        {3, 100, 0, {100, 100, 100}},
        {3, 100, 100, {100, 0, 0}},
        {3, 100, 250, {100, 0, 0}},
    };
    for (const Case& c : cases) {
        HighScoreTable table(c.rows);
        table.fillDefaults(GameString("KOVRIN"), c.top, c.step);
        EXPECT_EQ(scoresOf(table), c.expected) << c.top << " step " << c.step;
        EXPECT_EQ(namesOf(table), std::vector<std::string>(c.rows, "KOVRIN"));
    }
}

TEST_F(DefaultTable, InsertPositionsAndInserts) {
    // A new score goes below the rows equal to it: 500 gets position 1, and 50, which only equals
    // the last row, gets -1. To enter, a score must beat the last row, as 51 does at position 9,
    // where it pushes out the 50.
    struct Case {
        unsigned score;
        int position;
        std::vector<unsigned> after;
    } cases[] = {
        {500, 1, {500, 500, 450, 400, 350, 300, 250, 200, 150, 100}},
        {50, -1, {500, 450, 400, 350, 300, 250, 200, 150, 100, 50}},
        {0, -1, {500, 450, 400, 350, 300, 250, 200, 150, 100, 50}},
        {51, 9, {500, 450, 400, 350, 300, 250, 200, 150, 100, 51}},
        {1000, 0, {1000, 500, 450, 400, 350, 300, 250, 200, 150, 100}},
        {449, 2, {500, 450, 449, 400, 350, 300, 250, 200, 150, 100}},
    };
    for (const Case& c : cases) {
        // A new table for each case, since the insert below would shift the positions of the next
        // one.
        HighScoreTable t(10);
        t.fillDefaults(GameString("KOVRIN"), 500, 50);
        HighScoreEntry entry(GameString("NEW"), c.score);
        EXPECT_EQ(t.insertPosition(entry), c.position) << c.score;
        // Also called when the position is -1, where it has to leave the table as it was.
        t.insert(entry);
        EXPECT_EQ(scoresOf(t), c.after) << c.score;
        if (c.position >= 0) {
            EXPECT_STREQ(t.at(unsigned(c.position)).name().text(), "NEW");
        }
    }
}

TEST_F(DefaultTable, InsertAtTopMovesEveryRowDown) {
    // The default rows share one name, so they are numbered first to make the shift visible. Row
    // "9" falls off the end.
    for (unsigned i = 0; i < 10; ++i) table.at(i).setName(GameString(std::to_string(i).c_str()));
    table.insert(HighScoreEntry(GameString("TOP"), 900));
    EXPECT_EQ(namesOf(table),
              (std::vector<std::string>{"TOP", "0", "1", "2", "3", "4", "5", "6", "7", "8"}));
}

TEST_F(DefaultTable, WriteLinesScramblesNameCommaScore) {
    table.at(3).setName(GameString("A.B-C 9"));
    table.at(3).setScore(0);
    StringList lines;
    // writeLines has to empty the list first; otherwise the count would be 11 and the rows would
    // be off by one.
    lines.add(GameString("left over"));
    table.writeLines(lines);
    ASSERT_EQ(lines.count(), 10u);
    for (unsigned i = 0; i < 10; ++i) {
        std::string plain =
            std::string(table.at(i).name().text()) + "," + std::to_string(table.at(i).score());
        EXPECT_STREQ(lines.at(i).text(), scramble(GameString(plain.c_str()), kKey).text()) << i;
    }
    EXPECT_STREQ(unscramble(lines.at(0), kKey).text(), "KOVRIN,500");
    EXPECT_STREQ(unscramble(lines.at(3), kKey).text(), "A.B-C 9,0");
}

TEST_F(DefaultTable, ReadLinesTakesOnlyAFullSet) {
    // The table has ten rows, so none, nine or eleven lines are refused as a whole and the old
    // rows stay.
    for (unsigned n : {0u, 9u, 11u}) {
        StringList lines;
        for (unsigned i = 0; i < n; ++i) lines.add(scramble(GameString("X,1"), kKey));
        table.readLines(lines);
        EXPECT_EQ(scoresOf(table),
                  (std::vector<unsigned>{500, 450, 400, 350, 300, 250, 200, 150, 100, 50}))
            << n << " lines";
    }
}

TEST_F(DefaultTable, ReadLinesParsesEachLine) {
    // The name ends at the first comma, and a line without one becomes ERROR with score 0. The
    // number may follow blanks or a plus sign and ends at the first character that is no digit, so
    // "12abc" is 12 and "abc" is 0. "-1" wraps round to 4294967295, the largest 32-bit value.
    struct Case {
        const char* plain;
        const char* name;
        unsigned score;
    } cases[] = {
        {"ANNA,731", "ANNA", 731}, {"ABC", "ERROR", 0},
        {"", "ERROR", 0},          {",5", "", 5},
        {"A,B,7", "A", 0},         {",,A,5", "", 0},
        {"BOB, 42", "BOB", 42},    {"BOB,+7", "BOB", 7},
        {"BOB,12abc", "BOB", 12},  {"BOB,abc", "BOB", 0},
        {"BOB,", "BOB", 0},        {"BOB,-1", "BOB", 4294967295u},
        {"BOB,0042", "BOB", 42},   {"MAX,4294967295", "MAX", 4294967295u},
    };
    StringList lines;
    for (const Case& c : cases) lines.add(scramble(GameString(c.plain), kKey));
    // Sized to the number of cases, because readLines takes nothing unless the line count equals
    // the row count.
    HighScoreTable t(sizeof cases / sizeof cases[0]);
    t.setKey(kKey);
    t.readLines(lines);
    for (unsigned i = 0; i < t.count(); ++i) {
        EXPECT_STREQ(t.at(i).name().text(), cases[i].name) << cases[i].plain;
        EXPECT_EQ(t.at(i).score(), cases[i].score) << cases[i].plain;
    }
}

TEST_F(DefaultTable, BadHexDecodesAsQuestionMark) {
    StringList lines;
    table.writeLines(lines);
    StringList damaged;
    for (unsigned i = 0; i < lines.count(); ++i) {
        std::string hex = lines.at(i).text();
        // Spoils only the first pair of the fifth line, so just the K of the name changes: '?' ^
        // 'Q' makes it an n, giving "nOVRIN". The score 300 lies further along and survives.
        if (i == 4) hex.replace(0, 2, "g7");
        damaged.add(GameString(hex.c_str()));
    }
    table.readLines(damaged);
    std::string expected = std::string(1, char('?' ^ kKey.text()[0])) + "OVRIN";
    EXPECT_EQ(table.at(4).name().text(), expected);
    EXPECT_EQ(table.at(4).score(), 300u);
    EXPECT_STREQ(table.at(5).name().text(), "KOVRIN");
}

TEST_F(DefaultTable, AnotherKeyDoesNotReadTheTable) {
    table.insert(HighScoreEntry(GameString("ANNA"), 731));
    StringList lines;
    table.writeLines(lines);
    HighScoreTable other(10);
    other.setKey(GameString("ZZZZZZZZZZZZZZZZZZZZZZZZZZZZZ"));
    other.readLines(lines);
    // Asks only that the names differ, not what the wrong key makes of them. The second table,
    // with the right key, shows that the lines themselves were good.
    EXPECT_NE(namesOf(other), namesOf(table));

    HighScoreTable same(10);
    same.setKey(kKey);
    same.readLines(lines);
    EXPECT_EQ(namesOf(same), namesOf(table));
    EXPECT_EQ(scoresOf(same), scoresOf(table));
}

}  // namespace
