// HighScoreTable::readLines on the lines of arbitrary bytes.
#include <stdint.h>
#include <stdlib.h>

#include <cstring>
#include <string>
#include <string_view>

#include "base/high_score_table.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    // The first byte picks the row count, so a matching number of lines is easy to reach.
    unsigned rows = data[0] % 12;
    const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);

    // The table takes only a list of its own length, so lines past one more than the most
    // rows (11) change nothing: the list is cut there.
    StringList lines;
    std::string line;
    size_t pos = 0;
    while (pos <= bytes.size() && lines.count() < 12) {
        size_t end = bytes.find('\n', pos);
        if (end == std::string_view::npos) end = bytes.size();
        line.assign(bytes.data() + pos, end - pos);
        lines.add(GameString(line.c_str()));
        pos = end + 1;
    }

    // A table of each row count, made and given its key once: fillDefaults sets every row
    // before each read, and a read of the written lines takes every row.
    static HighScoreTable* tables[12];
    static HighScoreTable* readBack[12];
    static const GameString kovrin("KOVRIN");
    if (!tables[rows]) {
        const GameString key("Q2W9E4R7T1Y6U3I8O5P0ASDFGHJKL");
        tables[rows] = new HighScoreTable(rows);
        tables[rows]->setKey(key);
        readBack[rows] = new HighScoreTable(rows);
        readBack[rows]->setKey(key);
    }
    HighScoreTable& table = *tables[rows];
    table.fillDefaults(kovrin, 500, 50);
    table.readLines(lines);

    // Rows whose names carry no comma and fit the scramble buffer come back as they are.
    StringList written;
    table.writeLines(written);
    HighScoreTable& again = *readBack[rows];
    again.readLines(written);
    if (written.count() != rows) abort();
    for (unsigned i = 0; i < rows; ++i) {
        const HighScoreEntry& row = table.at(i);
        if (row.name().find(',', 0) >= 0 || row.name().length() > 200) continue;
        if (row.score() != again.at(i).score()) abort();
        if (std::strcmp(row.name().text(), again.at(i).name().text()) != 0) abort();
    }
    return 0;
}
