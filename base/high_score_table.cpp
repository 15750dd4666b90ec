#include "base/high_score_table.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "base/registry_key.h"

namespace {

GameString rankValueName(unsigned long n) {
    char name[32];
    std::snprintf(name, sizeof name, "Rank%03lu", n);
    return GameString(name);
}

// One stored line as a row; false when it holds no comma (no name and score in it).
bool decodeLine(const GameString& line, const GameString& key, HighScoreEntry& entry) {
    GameString s = unscramble(line, key);
    int k = s.find(',', 0);
    if (k < 0) return false;
    GameString name = s.substring(0, unsigned(k));
    name.trim(TrimBoth, ',');
    entry.setName(name);
    // strtoul: leading blanks, a sign, digits up to the first non-digit; none give 0.
    // The digits are the rest of the text after the comma, read where they stand.
    entry.setScore(unsigned(std::strtoul(s.text() + k + 1, nullptr, 10)));
    return true;
}

}  // namespace

HighScoreTable::HighScoreTable(unsigned rowCount) : scrambleKey_("DAUBRIX") {
    for (unsigned i = 0; i < rowCount; ++i) rows_.pushBack(new HighScoreEntry());
}

HighScoreTable::~HighScoreTable() {
    for (unsigned i = 0; i < rows_.count(); ++i) delete static_cast<HighScoreEntry*>(rows_.at(i));
    rows_.clear();
}

void HighScoreTable::setKey(const GameString& key) { scrambleKey_.assign(key); }

void HighScoreTable::fillDefaults(const GameString& name, unsigned top, unsigned step) {
    unsigned s = top;
    for (unsigned i = 0; i < count(); ++i) {
        at(i).setName(name);
        at(i).setScore(s);
        s = step < s ? s - step : 0;
    }
}

unsigned HighScoreTable::count() const { return rows_.count(); }

HighScoreEntry& HighScoreTable::at(unsigned i) const {
    return *static_cast<HighScoreEntry*>(rows_.at(i));
}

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
    for (unsigned b = count() - 1; b > unsigned(p); --b) at(b).assign(at(b - 1));
    at(unsigned(p)).assign(entry);
}

void HighScoreTable::writeLines(StringList& lines) const {
    lines.clear();
    for (unsigned i = 0; i < count(); ++i) {
        // "name,score" put together in one buffer, then made a GameString once.
        const HighScoreEntry& row = at(i);
        char score[16];
        std::snprintf(score, sizeof score, ",%u", row.score());
        std::string line(row.name().text());
        line += score;
        lines.add(scramble(GameString(line.c_str()), scrambleKey_));
    }
}

void HighScoreTable::readLines(const StringList& lines) {
    if (lines.count() != count()) return;
    for (unsigned i = 0; i < count(); ++i) {
        if (!decodeLine(lines.at(i), scrambleKey_, at(i))) {
            at(i).setName("ERROR");
            at(i).setScore(0);
        }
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
        const GameString name = rankValueName(i + 1);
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
    for (unsigned i = 0; i < lines.count(); ++i) key.writeString(rankValueName(i + 1), lines.at(i));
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
    StringList lines;
    // The table's own rows, Rank001 to its count. Values past them (a longer table of a newer
    // version, a sync tool's, a hand edit) are neither read nor written: the file keeps them.
    bool any = false, whole = true;
    for (unsigned long n = 1; n <= count(); ++n) {
        GameString text;
        const GameString name = rankValueName(n);
        if (key.hasValue(name)) any = true;
        if (whole && key.readString(name, text))
            lines.add(text);
        else
            whole = false;
    }
    readLines(lines);
    key.close();
    readBack_ = lines.count() == count() ? ReadWhole : any ? ReadPartial : ReadEmpty;
    // What a save may write over without loss: the rows as this table took them in.
    StringList taken;
    writeLines(taken);
    remember(taken);
}

void HighScoreTable::remember(const StringList& lines) {
    stored_.clear();
    for (unsigned i = 0; i < lines.count(); ++i) stored_.push_back(lines.at(i).text());
}

void HighScoreTable::adopt(const StringList& lines) {
    for (unsigned i = 0; i < count() && i < lines.count(); ++i)
        decodeLine(lines.at(i), scrambleKey_, at(i));
}
