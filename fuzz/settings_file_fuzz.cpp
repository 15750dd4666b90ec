// The settings file on arbitrary bytes: its lines, the settings read from them (every key
// name through the key-name table) and the problems told. A write-back of the window size
// must leave every other line reading as it did; no message may hold a raw control
// character; a file read from what toText writes writes the same text. The first line also
// goes through the key names both ways.
#include <stdint.h>
#include <stdlib.h>

#include <string>
#include <string_view>
#include <vector>

#include "base/printable_text.h"
#include "config/config_file.h"
#include "config/game_config.h"
#include "config/key_names.h"

namespace {

bool sameKeys(const GameConfig& a, const GameConfig& b) {
    for (int p = 0; p < 4; ++p)
        if (a.keys[p].left != b.keys[p].left || a.keys[p].right != b.keys[p].right) return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    const std::string_view first = text.substr(0, text.find('\n'));
    if (int code = keyCodeOfName(first)) {
        const char* name = nameOfKeyCode(code);
        if (!name || keyCodeOfName(name) != code) abort();
    }

    // The two files are kept from run to run, as the game keeps one from a read to the
    // next: each parse starts it afresh.
    static ConfigFile file, again;
    file.parse(text);
    std::vector<ConfigProblem> problems;
    const GameConfig config = readConfig(file, problems);
    static const struct Controls {
        bool of[256] = {};
        Controls() {
            for (int c = 0; c < 0x20; ++c) of[c] = true;
            of[0x7F] = true;
        }
    } controls;
    static std::string shown;  // one buffer for every message, its room kept
    for (const ConfigProblem& p : problems) {
        shown.clear();
        appendPrintableText(shown, p.text);
        for (char c : shown)
            if (controls.of[static_cast<unsigned char>(c)]) abort();
    }
    // The key lists it took are written back as names that read as the same keys.
    for (int p = 0; p < 4; ++p) {
        for (const KeyList* keys : {&config.keys[p].left, &config.keys[p].right})
            for (int code : *keys)
                if (keyCodeOfName(nameOfKeyCode(code)) != code) abort();
    }

    // The window size written back, and the file's text read again: it must come out as it
    // went in.
    storeWindowSize(file, 1024, 700);
    const std::string written = file.toText();
    again.parse(written);
    if (again.toText() != written) abort();
    const GameConfig after = readConfig(again);
    if (after.windowWidth != 1024 || after.windowHeight != 700) abort();
    if (after.fullscreen != config.fullscreen || after.scale != config.scale ||
        after.musicVolume != config.musicVolume || after.effectsVolume != config.effectsVolume ||
        !sameKeys(after, config))
        abort();
    return 0;
}
