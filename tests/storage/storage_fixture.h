#pragma once
// What the storage tests share: a scratch folder, the real daubrix-headless, a ranking round
// that enters a name, and the ranking table read back from a data folder.
#include <dirent.h>
#include <ftw.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "base/high_score_table.h"
#include "platform/registry_file.h"
#include "tests/support/child_process.h"
#include "tests/support/temp_folder.h"

namespace storage {

inline std::string headless() {
    const char* env = getenv("DAUBRIX_HEADLESS");
    return env && *env ? env : DAUBRIX_HEADLESS_PATH;
}

// A fresh folder, removed with everything in it after.
using WorkDir = TempFolder;

struct Row {
    std::string name;
    unsigned score;
    bool operator==(const Row& o) const { return name == o.name && score == o.score; }
};

inline std::ostream& operator<<(std::ostream& out, const Row& r) {
    return out << r.name << " " << r.score;
}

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

inline std::unique_ptr<HighScoreTable> tableOf(const std::vector<Row>& rows) {
    std::unique_ptr<HighScoreTable> table(new HighScoreTable(static_cast<unsigned>(rows.size())));
    table->setKey(GameString(DAUBRIX_SCRAMBLE_KEY));
    for (unsigned i = 0; i < rows.size(); ++i) {
        table->at(i).setName(GameString(rows[i].name.c_str()));
        table->at(i).setScore(rows[i].score);
    }
    return table;
}

// The stored line of each row, scrambled with the game's key.
inline std::vector<std::string> storedLines(const std::vector<Row>& rows) {
    StringList lines;
    tableOf(rows)->writeLines(lines);
    std::vector<std::string> out;
    for (unsigned i = 0; i < lines.count(); ++i) out.push_back(lines.at(i).text());
    return out;
}

// registry.reg as the game writes it for these rows.
inline std::string gameFile(const std::vector<Row>& rows) {
    std::string text =
        "Windows Registry Editor Version 5.00\n\n[HKEY_LOCAL_MACHINE\\Software\\Kovrin\\Daubrix]\n";
    std::vector<std::string> lines = storedLines(rows);
    for (unsigned i = 0; i < lines.size(); ++i) {
        char name[32];
        snprintf(name, sizeof name, "Rank%03u", i + 1);
        text += "\"" + std::string(name) + "\"=\"" + lines[i] + "\"\n";
    }
    return text;
}

// The table the game's start-up reads from the data folder `dir` (read only; nothing is
// written).
inline std::vector<Row> tableIn(const std::string& dir) {
    platform::setRegistryDirectory(dir);
    std::unique_ptr<HighScoreTable> table(new HighScoreTable(10));
    table->fillDefaults(GameString("KOVRIN"), 500, 50);
    table->setKey(GameString(DAUBRIX_SCRAMBLE_KEY));
    table->load(GameString("Software\\Kovrin\\Daubrix"));
    platform::setRegistryDirectory("");
    std::vector<Row> rows;
    for (unsigned i = 0; i < table->count(); ++i)
        rows.push_back({table->at(i).name().text(), table->at(i).score()});
    return rows;
}

// The rows of the trace's last line: the table as the game held it at exit.
inline std::vector<Row> rowsAtExit(const std::string& trace) {
    std::vector<Row> rows;
    size_t at = trace.rfind("{\"exit\":");
    if (at == std::string::npos) return rows;
    std::string last = trace.substr(at);
    std::regex row("\\{\"name\":\"([^\"]*)\",\"score\":([0-9]+)\\}");
    for (std::sregex_iterator i(last.begin(), last.end(), row), end; i != end; ++i)
        rows.push_back({(*i)[1].str(), static_cast<unsigned>(std::stoul((*i)[2].str()))});
    return rows;
}

// A ranking round from the start, with seed 4: steered for a score of 200, then KIM typed
// (frame 2320, in the name entry) and, when `confirm`, Return (frame 2322; the ranking
// screen from frame 2330). Without --frames the game then runs until it is stopped.
inline std::string rankingRound(bool confirm) {
    std::string s =
        "214 tap DOWN\n216 tap RETURN\n262 tap RETURN\n"
        "400 key LEFT down\n430 key LEFT up\n600 key RIGHT down\n625 key RIGHT up\n"
        "800 key LEFT down\n812 key LEFT up\n1000 key RIGHT down\n1040 key RIGHT up\n"
        "1200 key LEFT down\n1220 key LEFT up\n1500 key RIGHT down\n1515 key RIGHT up\n"
        "2320 type KIM\n";
    if (confirm) s += "2322 tap RETURN\n";
    return s;
}
const Row Kim = {"KIM", 200};

}  // namespace storage
