#include "config/key_names.h"

#include <string>
#include <unordered_map>

#include "platform/key_codes.h"

namespace {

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

std::string upper(const std::string& s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return out;
}

// The table indexed both ways, built once: by the name in capitals (names match whatever
// their case) and by the code. Where two entries share a name or a code, the first counts.
struct KeyIndex {
    std::unordered_map<std::string, int> byName;
    std::unordered_map<int, const char*> byCode;
    KeyIndex() {
        for (const KeyName& key : Names) {
            byName.emplace(upper(key.name), key.code);
            byCode.emplace(key.code, key.name);
        }
    }
};

const KeyIndex& keyIndex() {
    static const KeyIndex index;
    return index;
}

}  // namespace

int keyCodeOfName(const std::string& name) {
    if (name == ",") return platform::key::Comma;  // SDL's own name for it
    // No key name is long: a longer text is no name, and is not copied.
    if (name.size() > 64) return 0;
    const KeyIndex& index = keyIndex();
    auto it = index.byName.find(upper(name));
    return it == index.byName.end() ? 0 : it->second;
}

const char* nameOfKeyCode(int code) {
    const KeyIndex& index = keyIndex();
    auto it = index.byCode.find(code);
    return it == index.byCode.end() ? nullptr : it->second;
}
