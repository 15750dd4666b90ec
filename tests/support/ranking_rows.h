#pragma once
// The ranking table as rows of name and score, for the tests that compare whole tables.
#include <ostream>
#include <string>
#include <vector>

#include "base/high_score_table.h"

using Row = ScoreRow;

inline std::ostream& operator<<(std::ostream& out, const Row& r) {
    return out << r.name << " " << r.score;
}

inline std::vector<Row> rowsOf(const HighScoreTable& table) { return table.rows(); }

// The scores alone, or the names alone, best first.
inline std::vector<unsigned> scoresOf(const HighScoreTable& table) {
    std::vector<unsigned> out;
    for (const Row& r : table.rows()) out.push_back(r.score);
    return out;
}

inline std::vector<std::string> namesOf(const HighScoreTable& table) {
    std::vector<std::string> out;
    for (const Row& r : table.rows()) out.push_back(r.name);
    return out;
}

// The table a game without a ranking file starts with.
inline std::vector<Row> defaultRows() {
    std::vector<Row> rows;
    for (unsigned s = 500; s >= 50; s -= 50) rows.push_back({"KOVRIN", s});
    return rows;
}

// The table with one row entered as the game enters it: below the rows of equal score.
inline std::vector<Row> withEntry(std::vector<Row> rows, const Row& entry) {
    for (size_t i = 0; i < rows.size(); ++i)
        if (rows[i].score < entry.score) {
            rows.insert(rows.begin() + static_cast<long>(i), entry);
            rows.pop_back();
            break;
        }
    return rows;
}
