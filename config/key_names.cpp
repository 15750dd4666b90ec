#include "config/key_names.h"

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

bool sameName(const std::string& a, const char* b) {
    size_t i = 0;
    for (; i < a.size() && b[i]; ++i) {
        char x = a[i], y = b[i];
        if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 'a' + 'A');
        if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 'a' + 'A');
        if (x != y) return false;
    }
    return i == a.size() && !b[i];
}

}  // namespace

int keyCodeOfName(const std::string& name) {
    if (name == ",") return platform::key::Comma;  // SDL's own name for it
    for (const KeyName& key : Names)
        if (sameName(name, key.name)) return key.code;
    return 0;
}

const char* nameOfKeyCode(int code) {
    for (const KeyName& key : Names)
        if (key.code == code) return key.name;
    return nullptr;
}
