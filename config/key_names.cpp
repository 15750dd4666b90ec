#include "config/key_names.h"

#include <iterator>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/key_codes.h"

namespace {

// A code of 0 must not appear in the table, because keyCodeOfName returns 0 for an unknown name.
struct KeyName {
    int code;
    const char* name;
};

namespace k = platform::key;

// Every key the game numbers, under SDL's name for it.
const KeyName Names[] = {
#define DAUBRIX_KEY_NAME(name, code, sdl, browser, settings, script) {k::name, settings},
    DAUBRIX_KEYS(DAUBRIX_KEY_NAME)
#undef DAUBRIX_KEY_NAME
};

std::string upper(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return out;
}

// The table indexed both ways, built once: by the name in capitals (names match whatever
// their case) and by the code. Where two entries share a name or a code, the first counts.
struct KeyIndex {
    std::vector<std::string> upperNames;  // what byName's keys view
    std::unordered_map<std::string_view, int> byName;
    std::unordered_map<int, const char*> byCode;
    KeyIndex() {
        upperNames.reserve(std::size(Names));
        for (const KeyName& key : Names) {
            upperNames.push_back(upper(key.name));
            byName.emplace(upperNames.back(), key.code);
            byCode.emplace(key.code, key.name);
        }
    }
};

const KeyIndex& keyIndex() {
    static const KeyIndex index;
    return index;
}

}  // namespace

int keyCodeOfName(std::string_view name) {
    if (name == ",") return platform::key::Comma;  // SDL's own name for it
    // No key name is long: a longer text is no name, and is not copied.
    if (name.size() > 64) return 0;
    char capitals[64];
    for (size_t i = 0; i < name.size(); ++i) {
        const char c = name[i];
        capitals[i] = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    }
    const KeyIndex& index = keyIndex();
    auto it = index.byName.find(std::string_view(capitals, name.size()));
    return it == index.byName.end() ? 0 : it->second;
}

const char* nameOfKeyCode(int code) {
    const KeyIndex& index = keyIndex();
    auto it = index.byCode.find(code);
    return it == index.byCode.end() ? nullptr : it->second;
}
