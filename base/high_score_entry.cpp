/*
 * Holds one score with its own copy of a name; the table shifts rows by assigning between entries,
 * so the entries stay where they are.
 */
#include "base/high_score_entry.h"

#include <utility>

HighScoreEntry::HighScoreEntry() : score_(0) {}

HighScoreEntry::HighScoreEntry(const GameString& name, unsigned score)
    : score_(score), name_(name) {}

HighScoreEntry::~HighScoreEntry() {}

unsigned HighScoreEntry::score() const { return score_; }

const GameString& HighScoreEntry::name() const { return name_; }

void HighScoreEntry::setScore(unsigned score) { score_ = score; }

void HighScoreEntry::setName(const GameString& name) { name_.assign(name); }

void HighScoreEntry::setName(GameString&& name) { name_ = std::move(name); }

// HighScoreTable::insert calls this from the last row upward, so each row that moves is copied
// down before it is overwritten.
void HighScoreEntry::assign(const HighScoreEntry& other) {
    score_ = other.score_;
    name_.assign(other.name_);
}
