#pragma once
// The ranking table: a fixed number of rows, best first, stored under a registry key as
// one scrambled value a row ("Rank001" for row 0 and on).
#include "base/game_string.h"
#include "base/high_score_entry.h"
#include "base/linked_list.h"
#include "base/string_list.h"

class HighScoreTable {
  public:
    explicit HighScoreTable(unsigned rowCount);  // rows of score 0, empty name
    HighScoreTable(const HighScoreTable&) = delete;
    HighScoreTable& operator=(const HighScoreTable&) = delete;
    virtual ~HighScoreTable();

    void setKey(const GameString& key);
    // Every row gets name; scores start at top and fall by step, never below 0.
    void fillDefaults(const GameString& name, unsigned top, unsigned step);

    unsigned count() const;
    HighScoreEntry& at(unsigned i) const;  // i must be below count
    // The first row whose score is strictly lower; -1 when there is none.
    int insertPosition(const HighScoreEntry& entry) const;
    // Puts the entry at insertPosition, moving the rows below down; the last drops out.
    void insert(const HighScoreEntry& entry);

    // The rows as stored lines: scramble("name,score").
    void writeLines(StringList& lines) const;
    // Takes the lines only when there are exactly count of them; a line without a comma
    // becomes "ERROR" 0.
    void readLines(const StringList& lines);

    // Registry key path, e.g. "Software\\Kovrin\\Daubrix". Failures leave things as they
    // are and are not reported.
    void save(const GameString& path);
    void load(const GameString& path);

  private:
    LinkedList rows_;
    GameString scrambleKey_;
};
