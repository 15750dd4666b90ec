#include "base/high_score_table.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/registry_key.h"

namespace {

// Decimal digits of n, at least `width` of them (zeros in front), and a NUL; the length.
unsigned decimal(unsigned long n, unsigned width, char* out) {
    char digits[24];
    unsigned count = 0;
    do {
        digits[count++] = char('0' + n % 10);
        n /= 10;
    } while (n);
    while (count < width) digits[count++] = '0';
    for (unsigned i = 0; i < count; ++i) out[i] = digits[count - 1 - i];
    out[count] = '\0';
    return count;
}

// "Rank%03lu".
GameString makeRankValueName(unsigned long n) {
    char name[32] = "Rank";
    decimal(n, 3, name + 4);
    return GameString(name);
}

// The names of the first rows made once; past them, made when asked.
const GameString& rankValueName(unsigned long n, GameString& made) {
    static const struct Names {
        GameString of[32];
        Names() {
            for (unsigned long i = 1; i < 32; ++i) of[i] = makeRankValueName(i);
        }
    } names;
    if (n < 32) return names.of[n];
    made = makeRankValueName(n);
    return made;
}

// One stored line as a row; false when it holds no comma (no name and score in it).
bool decodeLine(const GameString& line, const GameString& key, HighScoreEntry& entry) {
    char s[257];
    const unsigned n = unscrambleInto(line.text(), line.length(), key, s);
    const char* comma = static_cast<const char*>(std::memchr(s, ',', n));
    if (!comma) return false;
    // The name is the text before the first comma (with the comma, trimmed of commas).
    // strtoul: leading blanks, a sign, digits up to the first non-digit; none give 0.
    // The digits are the rest of the text after the comma, read where they stand.
    entry.setScore(unsigned(std::strtoul(comma + 1, nullptr, 10)));
    s[comma - s] = '\0';
    entry.setName(GameString(s));
    return true;
}

}  // namespace

HighScoreTable::HighScoreTable(unsigned rowCount) : scrambleKey_("DAUBRIX") {
    byIndex_.reserve(rowCount);
    for (unsigned i = 0; i < rowCount; ++i) {
        byIndex_.push_back(new HighScoreEntry());
        rows_.pushBack(byIndex_.back());
    }
}

HighScoreTable::~HighScoreTable() {
    for (HighScoreEntry* row : byIndex_) delete row;
    byIndex_.clear();
    rows_.clear();
}

void HighScoreTable::setKey(const GameString& key) { scrambleKey_.assign(key); }

void HighScoreTable::fillDefaults(const GameString& name, unsigned top, unsigned step) {
    unsigned s = top;
    for (unsigned i = 0; i < count(); ++i) {
        at(i).setName(name);
        at(i).setScore(s);
        // The comparison stops the unsigned score from wrapping: top 100 with step 30 gives 100,
        // 70, 40, 10, 0, 0.
        s = step < s ? s - step : 0;
    }
}

unsigned HighScoreTable::count() const { return static_cast<unsigned>(byIndex_.size()); }

HighScoreEntry& HighScoreTable::at(unsigned i) const { return *byIndex_[i]; }

std::vector<ScoreRow> HighScoreTable::rows() const {
    std::vector<ScoreRow> out;
    for (unsigned i = 0; i < count(); ++i) out.push_back({at(i).name().text(), at(i).score()});
    return out;
}

int HighScoreTable::insertPosition(const HighScoreEntry& entry) const {
    // Strictly lower: among equal scores the older row stays above.
    for (unsigned i = 0; i < count(); ++i) {
        if (at(i).score() < entry.score()) return int(i);
    }
    return -1;
}

void HighScoreTable::insert(const HighScoreEntry& entry) {
    int p = insertPosition(entry);
    if (p < 0) return;
    // Works from the bottom up so that each row is copied before it is overwritten. With four rows
    // and p = 1, row 2 goes to 3, then row 1 to 2. An empty table has already returned, so count()
    // - 1 cannot wrap.
    for (unsigned b = count() - 1; b > unsigned(p); --b) at(b).assign(at(b - 1));
    at(unsigned(p)).assign(entry);
}

void HighScoreTable::writeLines(StringList& lines) const {
    lines.clear();
    for (unsigned i = 0; i < count(); ++i) {
        // "name,score" put together in one buffer, then made a GameString once.
        lines.add(storedLine(at(i)));  // moved in, not copied
    }
}

GameString HighScoreTable::storedLine(const HighScoreEntry& row) const {
    char hex[513];
    storedLineInto(row, hex);
    return GameString(hex);
}

unsigned HighScoreTable::storedLineInto(const HighScoreEntry& row, char* hex) const {
    // "name,score" put together in one buffer (the scramble takes its first 256 bytes).
    char line[300];
    const char* name = row.name().text();
    unsigned n = row.name().length();
    if (n > 256) n = 256;
    std::memcpy(line, name, n);
    line[n] = ',';
    n += 1 + decimal(row.score(), 1, line + n + 1);
    return scrambleInto(line, n, scrambleKey_, hex);
}

void HighScoreTable::readLines(const StringList& lines) {
    if (lines.count() != count()) return;
    for (unsigned i = 0; i < count(); ++i) readLine(i, lines.at(i));
}

void HighScoreTable::readLine(unsigned i, const GameString& line) {
    if (!decodeLine(line, scrambleKey_, at(i))) {
        at(i).setName("ERROR");
        at(i).setScore(0);
    }
}

HighScoreTable::SaveResult HighScoreTable::save(const GameString& path) {
    SaveResult result;
    RegistryKey key;
    if (!key.open(RegistryLocalMachine, path)) {
        result.error = key.error();
        return result;
    }
    // The rows as the file holds them now, against what this table knows of them.
    std::vector<std::string> onDisk(count());
    std::vector<bool> present(count(), false), readable(count(), false);
    bool differs = false;
    for (unsigned i = 0; i < count(); ++i) {
        GameString made;
        const GameString& name = rankValueName(i + 1, made);
        present[i] = key.hasValue(name);
        GameString old;
        readable[i] = key.readString(name, old);
        if (readable[i]) onDisk[i] = old.text();
        const bool known = i < stored_.size() && readable[i] && stored_[i] == onDisk[i];
        const bool wasEmpty = !present[i] && (i >= stored_.size() || readBack_ == ReadEmpty);
        if (!known && !wasEmpty) differs = true;
    }
    // Another program (or another copy of the game on a synced folder) wrote a table since
    // this one was read: its new rows join this table, and the file as it was is kept.
    std::vector<HighScoreEntry> merged;
    if (differs && readBack_ != ReadPartial) {
        result.changedOnDisk = true;
        std::vector<bool> used(stored_.size(), false);
        for (unsigned i = 0; i < count(); ++i) {
            if (!readable[i]) continue;
            bool seen = false;
            for (size_t j = 0; j < stored_.size() && !seen; ++j) {
                if (!used[j] && stored_[j] == onDisk[i]) {
                    used[j] = true;
                    seen = true;
                }
            }
            HighScoreEntry entry;
            if (!seen && decodeLine(GameString(onDisk[i].c_str()), scrambleKey_, entry))
                merged.push_back(entry);
        }
    }
    StringList lines;
    if (!merged.empty()) {
        // Into a copy: a save that fails changes nothing here.
        HighScoreTable copy(count());
        copy.setKey(scrambleKey_);
        for (unsigned i = 0; i < count(); ++i) copy.at(i).assign(at(i));
        for (const HighScoreEntry& entry : merged) {
            if (copy.insertPosition(entry) >= 0) ++result.mergedRows;
            copy.insert(entry);
        }
        copy.writeLines(lines);
    } else {
        writeLines(lines);
    }
    bool changes = false;
    bool overwritesUnread = result.changedOnDisk;
    for (unsigned i = 0; i < lines.count(); ++i) {
        if (readable[i] && onDisk[i] == lines.at(i).text()) continue;
        changes = true;
        const bool known = readable[i] && i < stored_.size() && stored_[i] == onDisk[i];
        if (present[i] && !known) overwritesUnread = true;
    }
    if (!changes) {
        remember(lines);  // the file already holds every row
        adopt(lines);
        result.saved = true;
        return result;
    }
    result.otherForm = !key.fileInOwnForm();
    if ((overwritesUnread || result.otherForm) && !key.keepFileAside(result.keptAside)) {
        result.error = key.error();
        return result;
    }
    for (unsigned i = 0; i < lines.count(); ++i) {
        GameString made;
        key.writeString(rankValueName(i + 1, made), lines.at(i));
    }
    if (!key.close()) {
        result.error = key.error();
        return result;
    }
    remember(lines);
    adopt(lines);
    readBack_ = ReadWhole;
    result.saved = true;
    return result;
}

void HighScoreTable::load(const GameString& path) {
    RegistryKey key;
    key.open(RegistryLocalMachine, path);
    loadFrom(key);
}

void HighScoreTable::loadFrom(RegistryKey& key) {
    // The table's own rows, Rank001 to its count. Values past them (a longer table of a newer
    // version, a sync tool's, a hand edit) are neither read nor written: the file keeps them.
    // The rows are taken only when every one of them reads (as readLines takes a list).
    std::vector<GameString> lines(count());
    bool any = false, whole = true;
    for (unsigned long n = 1; n <= count(); ++n) {
        GameString made;
        const GameString& name = rankValueName(n, made);
        const bool read = whole && key.readString(name, lines[n - 1]);
        if (read || key.hasValue(name)) any = true;
        if (!read) whole = false;
    }
    if (whole)
        for (unsigned i = 0; i < count(); ++i) readLine(i, lines[i]);
    key.close();
    readBack_ = whole ? ReadWhole : any ? ReadPartial : ReadEmpty;
    // What a save may write over without loss: the rows as this table took them in.
    stored_.resize(count());
    for (unsigned i = 0; i < count(); ++i) {
        char hex[513];
        stored_[i].assign(hex, storedLineInto(at(i), hex));
    }
}

void HighScoreTable::remember(const StringList& lines) {
    stored_.clear();
    for (unsigned i = 0; i < lines.count(); ++i) stored_.push_back(lines.at(i).text());
}

void HighScoreTable::adopt(const StringList& lines) {
    for (unsigned i = 0; i < count() && i < lines.count(); ++i)
        decodeLine(lines.at(i), scrambleKey_, at(i));
}
