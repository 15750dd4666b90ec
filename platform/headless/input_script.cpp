#include "platform/headless/input_script.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/key_codes.h"

namespace platform {

namespace {

struct NamedKey {
    const char* name;      // the script's name, "" for a key it names by its character
    const char* settings;  // the settings file's name: a letter, digit, "-" or "." is its character
    int code;
};

const NamedKey NamedKeys[] = {
#define DAUBRIX_SCRIPT_KEY(name, code, sdl, browser, settings, script) \
    {script, settings, key::name},
    DAUBRIX_KEYS(DAUBRIX_SCRIPT_KEY)
#undef DAUBRIX_SCRIPT_KEY
};

// The key whose one-character name is c (an upper-case letter, a digit, "-" or "."), or -1.
// Both lookups are tables built once: by character, and by the script's names (where two
// keys share a name or a character, the first counts).
struct KeyIndex {
    int byCharacter[256];
    std::unordered_map<std::string_view, int> byName;
    KeyIndex() {
        std::fill(std::begin(byCharacter), std::end(byCharacter), -1);
        for (const NamedKey& k : NamedKeys) {
            const unsigned char c = static_cast<unsigned char>(k.settings[0]);
            if (c && !k.settings[1] && byCharacter[c] < 0) byCharacter[c] = k.code;
            if (k.name[0]) byName.emplace(k.name, k.code);
        }
    }
};

const KeyIndex& keyIndex() {
    static const KeyIndex index;
    return index;
}

int characterKey(char c) { return c ? keyIndex().byCharacter[static_cast<unsigned char>(c)] : -1; }

// The words of a line, split at white space as a stream would split them.
void splitWords(std::string_view line, std::vector<std::string_view>& words) {
    words.clear();
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i]))) ++i;
        size_t start = i;
        while (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i]))) ++i;
        if (i > start) words.push_back(line.substr(start, i - start));
    }
}

// The key a typed character comes from.
int charCode(char c) {
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '.') return -1;
    return characterKey(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
}

bool readNumber(std::string_view word, uint32_t& out) {
    if (word.empty() || word.size() > 10) return false;
    unsigned long long v = 0;
    for (char c : word) {
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
        v = v * 10 + static_cast<unsigned>(c - '0');
    }
    if (v > 0xFFFFFFFFull) return false;
    out = static_cast<uint32_t>(v);
    return true;
}

bool readPadNumber(std::string_view word, uint32_t& out) {
    return readNumber(word, out) && out >= 1 && out <= 8;
}

}  // namespace

int scriptKeyCode(std::string_view name) {
    if (name.size() == 1) {
        const unsigned char c = static_cast<unsigned char>(name[0]);
        return std::isdigit(c) || std::isupper(c) ? characterKey(name[0]) : -1;
    }
    const KeyIndex& index = keyIndex();
    auto it = index.byName.find(name);
    if (it != index.byName.end()) return it->second;
    uint32_t code = 0;
    if (name.size() <= 3 && readNumber(name, code) && code <= 255) return static_cast<int>(code);
    return -1;
}

bool InputScript::parse(const std::string& text, std::string& error) {
    events_.clear();
    // One block for the events, mostly: a line holds one event, or two for a tap (typed
    // text may make more). The lines are counted first.
    size_t lines = 1;
    for (size_t at = 0; at < text.size(); ++lines) {
        const void* end = std::memchr(text.data() + at, '\n', text.size() - at);
        if (!end) break;
        at = static_cast<size_t>(static_cast<const char*>(end) - text.data()) + 1;
    }
    events_.reserve(2 * lines);
    std::vector<std::string_view> words;
    words.reserve(8);  // the most an event takes is 6
    int lineNumber = 0;
    auto fail = [&](const std::string& why) {
        error = "input script line " + std::to_string(lineNumber) + ": " + why;
        events_.clear();
        return false;
    };
    // Lines end at '\n'; a last line without one counts, the empty text after a final one
    // does not.
    for (size_t pos = 0; pos < text.size();) {
        size_t end = text.find('\n', pos);
        if (end == std::string::npos) end = text.size();
        ++lineNumber;
        const std::string_view whole(text.data() + pos, end - pos);
        const std::string_view line = whole.substr(0, whole.find('#'));
        pos = end + 1;
        splitWords(line, words);
        if (words.empty()) continue;

        ScriptEvent e;
        if (!readNumber(words[0], e.frame))
            return fail("a frame number first, not \"" + std::string(words[0]) + "\"");
        if (words.size() < 2) return fail("an event after the frame number");
        const std::string_view what = words[1];
        auto want = [&](size_t n) { return words.size() == n; };

        if (what == "key") {
            if (!want(4)) return fail("key NAME down|up|repeat");
            e.key = scriptKeyCode(words[2]);
            if (e.key < 0) return fail("unknown key \"" + std::string(words[2]) + "\"");
            if (words[3] == "down")
                e.action = ScriptAction::KeyDown;
            else if (words[3] == "up")
                e.action = ScriptAction::KeyUp;
            else if (words[3] == "repeat")
                e.action = ScriptAction::KeyRepeat;
            else
                return fail("key NAME down|up|repeat, not \"" + std::string(words[3]) + "\"");
            events_.push_back(e);
        } else if (what == "tap") {
            if (!want(3)) return fail("tap NAME");
            e.key = scriptKeyCode(words[2]);
            if (e.key < 0) return fail("unknown key \"" + std::string(words[2]) + "\"");
            // The release goes to the next frame, which the last frame number does not have.
            if (e.frame == UINT32_MAX) return fail("tap needs a frame after it");
            e.action = ScriptAction::KeyDown;
            events_.push_back(e);
            e.action = ScriptAction::KeyUp;
            e.frame += 1;
            events_.push_back(e);
        } else if (what == "type") {
            if (!want(3)) return fail("type TEXT (no spaces: {SPACE})");
            const std::string_view t = words[2];
            for (size_t i = 0; i < t.size();) {
                int code = -1;
                if (t[i] == '{') {
                    size_t close = t.find('}', i);
                    const std::string_view name = close == std::string::npos
                                                      ? std::string_view()
                                                      : t.substr(i + 1, close - i - 1);
                    if (name == "SPACE" || name == "BACK" || name == "RETURN")
                        code = scriptKeyCode(name);
                    if (code < 0) return fail("{SPACE}, {BACK} or {RETURN} in typed text");
                    i = close + 1;
                } else {
                    code = charCode(t[i]);
                    if (code < 0) return fail(std::string("cannot type \"") + t[i] + "\"");
                    ++i;
                }
                e.key = code;
                e.action = ScriptAction::KeyDown;
                events_.push_back(e);
                e.action = ScriptAction::KeyUp;
                events_.push_back(e);
            }
        } else if (what == "joy") {
            // joy X Y BUTTONS moves pad 1; joy PAD X Y BUTTONS names the pad.
            const size_t first = words.size() == 6 ? 3 : 2;
            uint32_t pad = 1;
            if ((!want(5) && !want(6)) || (want(6) && !readPadNumber(words[2], pad)) ||
                !readNumber(words[first], e.x) || !readNumber(words[first + 1], e.y) ||
                !readNumber(words[first + 2], e.buttons))
                return fail("joy [PAD] X Y BUTTONS: numbers, PAD 1 to 8");
            e.pad = static_cast<int>(pad);
            e.action = ScriptAction::Joystick;
            events_.push_back(e);
        } else if (what == "plug" || what == "unplug") {
            uint32_t pad = 0;
            if (!want(3) || !readPadNumber(words[2], pad))
                return fail(std::string(what) + " PAD, a pad from 1 to 8");
            e.pad = static_cast<int>(pad);
            e.action = what == "plug" ? ScriptAction::PadPlug : ScriptAction::PadUnplug;
            events_.push_back(e);
        } else if (what == "focus") {
            if (!want(3) || (words[2] != "lost" && words[2] != "gained"))
                return fail("focus lost|gained");
            e.action = words[2] == "lost" ? ScriptAction::FocusLost : ScriptAction::FocusGained;
            events_.push_back(e);
        } else if (what == "close") {
            if (!want(2)) return fail("close takes nothing more");
            e.action = ScriptAction::Close;
            events_.push_back(e);
        } else {
            return fail("unknown event \"" + std::string(what) + "\"");
        }
    }
    // Mostly in order already; a stable sort would take a buffer to find that out.
    const auto earlier = [](const ScriptEvent& a, const ScriptEvent& b) {
        return a.frame < b.frame;
    };
    if (!std::is_sorted(events_.begin(), events_.end(), earlier))
        std::stable_sort(events_.begin(), events_.end(), earlier);
    return true;
}

}  // namespace platform
