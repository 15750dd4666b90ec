// The registry file reader on arbitrary bytes, read the way the ranking table reads it: the
// key and the table from the bytes in memory (no file per run), then a write-back that must
// read the same.
#include <stdint.h>
#include <stdlib.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "base/high_score_table.h"
#include "base/registry_key.h"
#include "platform/registry_file.h"

namespace {

const std::string kKeyName = "HKEY_LOCAL_MACHINE\\Software\\Kovrin\\Daubrix";
const GameString kPath("Software\\Kovrin\\Daubrix");

// The value names, made once.
struct RankNames {
    std::string text[12];
    GameString game[12];
    RankNames() {
        for (unsigned n = 1; n <= 11; ++n) {
            char name[16];
            snprintf(name, sizeof name, "Rank%03u", n);
            text[n] = name;
            game[n] = GameString(name);
        }
    }
};
const RankNames kRanks;
const std::string& rank(unsigned n) { return kRanks.text[n]; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The input's copy, the key and the files are kept from run to run, as the game keeps
    // them from a read to the next: each open or parse starts afresh.
    static std::string bytes, firstValue;
    bytes.assign(reinterpret_cast<const char*>(data), size);

    // As the game reads the file: through the key, the 256-byte buffer, the table.
    static RegistryKey key;
    if (!key.openBytes(kPath, bytes)) abort();
    for (unsigned n = 1; n <= 11; ++n) {
        GameString text;
        if (key.readString(kRanks.game[n], text) && text.length() > 255) abort();
    }
    // One table, given its key once: fillDefaults sets every row, and loadFrom all it keeps
    // of the file, before each read.
    static HighScoreTable table(10);
    static const bool keyed = (table.setKey(GameString("Q2W9E4R7T1Y6U3I8O5P0ASDFGHJKL")), true);
    (void)keyed;
    static const GameString kovrin("KOVRIN");
    table.fillDefaults(kovrin, 500, 50);
    table.loadFrom(key);  // closes the key: nothing written, nothing saved
    for (unsigned i = 0; i < table.count(); ++i)
        if (table.at(i).name().length() > 256) abort();

    // What the file holds must read the same after it is written out again.
    static platform::RegistryFile first, second;
    first.parse(bytes);
    // Rank001 set to the input's first 40 bytes, up to a NUL, as a C string holds them.
    firstValue.assign(bytes.c_str(), strnlen(bytes.c_str(), 40));
    first.setValue(kKeyName, rank(1), firstValue);
    if (!second.parse(first.toText())) abort();
    for (unsigned n = 1; n <= 11; ++n) {
        std::string_view a, b;
        if (first.value(kKeyName, rank(n), a) != second.value(kKeyName, rank(n), b) || a != b)
            abort();
    }
    return 0;
}
