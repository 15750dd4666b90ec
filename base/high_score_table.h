#pragma once
// The ranking table: a fixed number of rows, best first, stored under a registry key as
// one scrambled value a row ("Rank001" for row 0 and on).
#include <string>
#include <vector>

#include "base/game_string.h"
#include "base/high_score_entry.h"
#include "base/linked_list.h"
#include "base/string_list.h"

class RegistryKey;

// One row as the player sees it, to tell whether a table changed.
struct ScoreRow {
    std::string name;
    unsigned score = 0;
    bool operator==(const ScoreRow& o) const { return name == o.name && score == o.score; }
};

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
    std::vector<ScoreRow> rows() const;    // best first
    // The first row whose score is strictly lower; -1 when there is none.
    int insertPosition(const HighScoreEntry& entry) const;
    // Puts the entry at insertPosition, moving the rows below down; the last drops out.
    void insert(const HighScoreEntry& entry);

    // The rows as stored lines: scramble("name,score").
    void writeLines(StringList& lines) const;
    // Takes the lines only when there are exactly count of them; a line without a comma
    // becomes "ERROR" 0.
    void readLines(const StringList& lines);

    // What a save did.
    struct SaveResult {
        bool saved = false;          // the file holds the table now (also when it already did)
        int error = 0;               // why it does not: an errno value
        std::string keptAside;       // the old file was kept under this name before it was replaced
        bool otherForm = false;      // kept because the file came in another form (else: because
                                     // rows would be written over that this table never read)
        bool changedOnDisk = false;  // the file's rows changed since this table read them:
                                     // its rows were merged in and the file kept aside first
        unsigned mergedRows = 0;     // rows of that file that joined this table
    };

    // Registry key path, e.g. "Software\\Kovrin\\Daubrix". Rows the key holds that this
    // table neither loaded nor saved, and files in another form, are kept aside before they
    // are written over; a save that cannot keep them writes nothing. When the file's rows
    // changed since this table read them whole (another program wrote a table), the rows
    // that are new there are merged into this one first. A failed save leaves the file as
    // it was and changes nothing here, so the next save tries again. Values past the
    // table's own rows (Rank011 of a longer table) are never written over.
    SaveResult save(const GameString& path);
    // Failures leave the rows as they are and are not reported.
    void load(const GameString& path);
    // The same from a key already open (one read from bytes in memory, say).
    void loadFrom(RegistryKey& key);

private:
    void remember(const StringList& lines);
    GameString storedLine(const HighScoreEntry& row) const;               // scramble("name,score")
    unsigned storedLineInto(const HighScoreEntry& row, char* hex) const;  // 513 bytes
    void readLine(unsigned i, const GameString& line);  // row i from its stored line
    void adopt(const StringList& lines);                // the rows as saved (merged rows included)

    // How the last load found the file's rows: all of them, none (a fresh file), or some.
    enum ReadBack { ReadEmpty, ReadWhole, ReadPartial };
    ReadBack readBack_ = ReadEmpty;

    LinkedList rows_;
    // The rows as rows_ holds them, by index: at() need not walk the list.
    std::vector<HighScoreEntry*> byIndex_;
    GameString scrambleKey_;
    // The stored line of each row as the file holds it as far as this table knows: as
    // written by the last save, or as the loaded rows would be written.
    std::vector<std::string> stored_;
};
