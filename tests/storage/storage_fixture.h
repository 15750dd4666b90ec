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
#include "tests/support/headless_run.h"
#include "tests/support/ranking_files.h"
#include "tests/support/ranking_rows.h"
#include "tests/support/temp_folder.h"

namespace storage {

// A fresh folder, removed with everything in it after.
using WorkDir = TempFolder;

using ::defaultRows;
using ::gameFile;
using ::Row;
using ::rowsOf;
using ::withEntry;

// The table the game's start-up reads from the data folder `dir` (read only; nothing is
// written).
inline std::vector<Row> tableIn(const std::string& dir) {
    platform::setRegistryDirectory(dir);
    std::unique_ptr<HighScoreTable> table(new HighScoreTable(10));
    table->fillDefaults(GameString("KOVRIN"), 500, 50);
    table->setKey(GameString(DAUBRIX_SCRAMBLE_KEY));
    table->load(GameString("Software\\Kovrin\\Daubrix"));
    platform::setRegistryDirectory("");
    return rowsOf(*table);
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
