// HighScoreTable::readLines on the lines of arbitrary bytes.
#include <stdint.h>
#include <stdlib.h>

#include <string>

#include "base/high_score_table.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    // The first byte picks the row count, so a matching number of lines is easy to reach.
    unsigned rows = data[0] % 12;
    std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);

    // The table takes only a list of its own length, so lines past one more than the most
    // rows (11) change nothing: the list is cut there.
    StringList lines;
    std::string line;
    size_t pos = 0;
    while (pos <= bytes.size() && lines.count() < 12) {
        size_t end = bytes.find('\n', pos);
        if (end == std::string::npos) end = bytes.size();
        line.assign(bytes, pos, end - pos);
        lines.add(GameString(line.c_str()));
        pos = end + 1;
    }

    HighScoreTable table(rows);
    table.setKey(GameString("Q2W9E4R7T1Y6U3I8O5P0ASDFGHJKL"));
    table.fillDefaults(GameString("KOVRIN"), 500, 50);
    table.readLines(lines);

    // Rows whose names carry no comma and fit the scramble buffer come back as they are.
    StringList written;
    table.writeLines(written);
    HighScoreTable again(rows);
    again.setKey(GameString("Q2W9E4R7T1Y6U3I8O5P0ASDFGHJKL"));
    again.readLines(written);
    for (unsigned i = 0; i < rows; ++i) {
        const HighScoreEntry& row = table.at(i);
        if (row.name().find(',', 0) >= 0 || row.name().length() > 200) continue;
        if (row.score() != again.at(i).score()) abort();
        if (std::string(row.name().text()) != again.at(i).name().text()) abort();
    }
    return 0;
}
