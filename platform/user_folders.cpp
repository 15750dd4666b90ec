/*
 * Finds per-user folders from environment variables, the password database and the text of
 * user-dirs.dirs. Each lookup reports failure as an empty string, and callers pass that on rather
 * than build a path from it. The config and pictures lookups share configHome, which falls back on
 * homeDirectory. The parser, userDirFromText, reads neither files nor environment and works only
 * on its arguments.
 */
#include "platform/user_folders.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string_view>

namespace platform {

namespace {

// Unset, empty and relative values all come back empty, so one test sends the caller to its
// default.
std::string absoluteFromEnvironment(const char* name) {
    const char* value = std::getenv(name);
    return value && value[0] == '/' ? std::string(value) : std::string();
}

// Stops at one character so that "/" stays the root instead of turning empty, which would mean no
// folder.
std::string withoutTrailingSlashes(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

std::string configHome() {
    std::string dir = absoluteFromEnvironment("XDG_CONFIG_HOME");
    if (!dir.empty()) return dir;
    std::string home = homeDirectory();
    return home.empty() ? home : home + "/.config";
}

}  // namespace

std::string homeDirectory() {
    const char* home = std::getenv("HOME");
    if (home && home[0]) return home;
    const passwd* pw = ::getpwuid(::getuid());
    return pw && pw->pw_dir ? std::string(pw->pw_dir) : std::string();
}

std::string configDirectory() {
    std::string base = configHome();
    return base.empty() ? base : base + "/daubrix";
}

std::string userDirFromText(const std::string& text, const std::string& name,
                            const std::string& home) {
    // Each line read where it stands; only the last valid one is copied out.
    const char* found = nullptr;
    size_t foundSize = 0;
    bool inHome = false;
    const char* const end = text.data() + text.size();
    auto skipBlanks = [](const char* p, const char* stop) {
        while (p < stop && (*p == ' ' || *p == '\t')) ++p;
        return p;
    };
    for (const char* line = text.data(); line < end;) {
        const void* newline = std::memchr(line, '\n', static_cast<size_t>(end - line));
        const char* lineEnd = newline ? static_cast<const char*>(newline) : end;
        const char* p = skipBlanks(line, lineEnd);
        // Moved on before any check, so that each continue below goes to the next line instead of
        // reading this one forever.
        line = newline ? lineEnd + 1 : end;
        // NAME, blanks, '=', blanks, then a quoted value.
        if (p == lineEnd || *p == '#') continue;
        // The length test keeps memcmp inside the line. A longer name with the same start passes
        // here but fails at the '=' test.
        if (static_cast<size_t>(lineEnd - p) < name.size() ||
            (!name.empty() && (*p != name[0] || std::memcmp(p, name.data(), name.size()) != 0)))
            continue;
        p = skipBlanks(p + name.size(), lineEnd);
        if (p == lineEnd || *p != '=') continue;
        p = skipBlanks(p + 1, lineEnd);
        if (p == lineEnd || *p != '"') continue;
        const char* value = p + 1;
        const void* quote = std::memchr(value, '"', static_cast<size_t>(lineEnd - value));
        if (!quote) continue;
        const size_t size = static_cast<size_t>(static_cast<const char*>(quote) - value);
        // Either an absolute path or one relative to $HOME; the last valid line counts.
        if (size >= 5 && std::memcmp(value, "$HOME", 5) == 0 && (size == 5 || value[5] == '/')) {
            if (home.empty()) continue;
            // For "$HOME/Pictures", 14 characters, this keeps the 9 of "/Pictures", to be appended
            // to home.
            found = value + 5;
            foundSize = size - 5;
            inHome = true;
        } else if (size == 0 || value[0] != '/') {
            continue;
        } else {
            found = value;
            foundSize = size;
            inHome = false;
        }
    }
    std::string dir;
    if (inHome) dir = home;
    if (found) dir.append(found, foundSize);
    return dir;
}

std::string picturesDirectory() {
    std::string home = homeDirectory();
    std::string dir = absoluteFromEnvironment("XDG_PICTURES_DIR");
    if (dir.empty()) {
        std::string base = configHome();
        if (base.empty()) return std::string();
        std::ifstream in(base + "/user-dirs.dirs");
        std::stringstream text;
        if (in) text << in.rdbuf();
        dir = userDirFromText(text.str(), "XDG_PICTURES_DIR", home);
    }
    dir = withoutTrailingSlashes(dir);
    // Both sides are trimmed, so "$HOME/" still counts as the home folder.
    if (dir.empty() || dir == withoutTrailingSlashes(home)) return std::string();
    return dir;
}

}  // namespace platform
