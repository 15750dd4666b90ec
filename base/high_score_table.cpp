#include "base/high_score_table.h"

#include <cstdio>
#include <cstdlib>

#include "base/registry_key.h"

namespace {

GameString rankValueName(unsigned long n) {
    char name[32];
    std::snprintf(name, sizeof name, "Rank%03lu", n);
    return GameString(name);
}

}  // namespace

HighScoreTable::HighScoreTable(unsigned rowCount) : scrambleKey_("DAUBRIX") {
    for (unsigned i = 0; i < rowCount; ++i) rows_.pushBack(new HighScoreEntry());
}

HighScoreTable::~HighScoreTable() {
    for (unsigned i = 0; i < rows_.count(); ++i) delete static_cast<HighScoreEntry*>(rows_.at(i));
    rows_.clear();
}

void HighScoreTable::setKey(const GameString& key) {
    scrambleKey_.assign(key);
}

void HighScoreTable::fillDefaults(const GameString& name, unsigned top, unsigned step) {
    unsigned s = top;
    for (unsigned i = 0; i < count(); ++i) {
        at(i).setName(name);
        at(i).setScore(s);
        s = step < s ? s - step : 0;
    }
}

unsigned HighScoreTable::count() const {
    return rows_.count();
}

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
        char score[16];
        std::snprintf(score, sizeof score, "%u", at(i).score());
        GameString line(at(i).name());
        line.append(',').append(GameString(score));
        lines.add(scramble(line, scrambleKey_));
    }
}

void HighScoreTable::readLines(const StringList& lines) {
    if (lines.count() != count()) return;
    for (unsigned i = 0; i < count(); ++i) {
        GameString s = unscramble(lines.at(i), scrambleKey_);
        int k = s.find(',', 0);
        if (k < 0) {
            at(i).setName("ERROR");
            at(i).setScore(0);
            continue;
        }
        GameString name = s.substring(0, unsigned(k));
        name.trim(TrimBoth, ',');
        at(i).setName(name);
        // strtoul: leading blanks, a sign, digits up to the first non-digit; none give 0.
        GameString digits = s.substring(unsigned(k) + 1, s.length() - 1);
        at(i).setScore(unsigned(std::strtoul(digits.text(), nullptr, 10)));
    }
}

HighScoreTable::SaveResult HighScoreTable::save(const GameString& path) {
    SaveResult result;
    StringList lines;
    writeLines(lines);
    RegistryKey key;
    if (!key.open(RegistryLocalMachine, path)) {
        result.error = key.error();
        return result;
    }
    bool changes = false;
    bool overwritesUnread = false;
    for (unsigned i = 0; i < lines.count(); ++i) {
        const GameString name = rankValueName(i + 1);
        GameString old;
        const bool readable = key.readString(name, old);
        if (readable && std::string(old.text()) == lines.at(i).text()) continue;
        changes = true;
        const bool known = readable && i < stored_.size() && stored_[i] == old.text();
        if (key.hasValue(name) && !known) overwritesUnread = true;
    }
    if (!changes) {
        remember(lines);  // the file already holds every row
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
    result.saved = true;
    return result;
}

void HighScoreTable::load(const GameString& path) {
    StringList lines;
    RegistryKey key;
    key.open(RegistryLocalMachine, path);
    // Any number of lines other than count() leaves the defaults, so one past it is enough to
    // know; this keeps a file full of values from costing a quadratic walk.
    for (unsigned long n = 1; n <= count() + 1UL; ++n) {
        GameString text;
        if (!key.readString(rankValueName(n), text)) break;
        lines.add(text);
    }
    readLines(lines);
    key.close();
    // What a save may write over without loss: the rows as this table took them in.
    StringList taken;
    writeLines(taken);
    remember(taken);
}

void HighScoreTable::remember(const StringList& lines) {
    stored_.clear();
    for (unsigned i = 0; i < lines.count(); ++i) stored_.push_back(lines.at(i).text());
}
