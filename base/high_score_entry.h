#pragma once
// One row of the ranking table.
#include "base/game_string.h"

class HighScoreEntry {
public:
    HighScoreEntry();  // score 0, empty name
    HighScoreEntry(const GameString& name, unsigned score);
    virtual ~HighScoreEntry();

    unsigned score() const;
    const GameString& name() const;
    void setScore(unsigned score);
    void setName(const GameString& name);
    void setName(GameString&& name);           // takes the name's block
    void assign(const HighScoreEntry& other);  // copies name and score

private:
    unsigned score_;
    GameString name_;
};
