#pragma once
// The ranking table's file as a player's machine may have it: one table of cases that the
// in-process fault tests (tests/faults) and the tests of the real daubrix-headless
// (tests/storage) both run, each with what it can see.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/ranking_rows.h"

// A table that differs from the defaults, so falling back to them shows: ADA 73.4 and BO
// 33.3 entered into the defaults.
const std::vector<Row>& playedRows();

// registry.reg as the game writes it for these rows.
std::string gameFile(const std::vector<Row>& rows);

struct RankingFileCase {
    const char* name;
    // Puts the player's files in the data folder `data`; data/../outside is free for a file
    // outside it.
    std::function<void(const std::string& data)> prepare;
    std::vector<Row> shown;  // the table the game starts with
    // Whether the player's file is kept aside (as asideName) before the game first writes
    // over it: when the game is only started and ended, and when a name is entered. Where
    // it is not pinned, nothing of the file may be lost all the same: it is kept aside, or
    // the new file starts with all of it.
    std::optional<bool> asideWhenOpened, asideWhenEntered;
    const char* asideName = "registry.reg.bak";
    // More to see in the data folder after a name was entered; may be empty.
    std::function<void(const std::string& data)> check;
};

std::vector<RankingFileCase> rankingFileCases();

// Its name, for the test's name and in failures.
void PrintTo(const RankingFileCase& c, std::ostream* out);
