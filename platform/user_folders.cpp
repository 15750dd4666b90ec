#include "platform/user_folders.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string_view>

namespace platform {

namespace {

std::string absoluteFromEnvironment(const char* name) {
    const char* value = std::getenv(name);
    return value && value[0] == '/' ? std::string(value) : std::string();
}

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
    const std::string_view all(text);
    std::string_view found;
    bool inHome = false;
    for (size_t at = 0; at < all.size();) {
        size_t lineEnd = all.find('\n', at);
        if (lineEnd == std::string::npos) lineEnd = all.size();
        const std::string_view line = all.substr(at, lineEnd - at);
        at = lineEnd + 1;
        size_t start = line.find_first_not_of(" \t");
        if (start == std::string::npos || line[start] == '#') continue;
        if (line.compare(start, name.size(), name) != 0) continue;
        size_t pos = line.find_first_not_of(" \t", start + name.size());
        if (pos == std::string::npos || line[pos] != '=') continue;
        pos = line.find_first_not_of(" \t", pos + 1);
        if (pos == std::string::npos || line[pos] != '"') continue;
        size_t end = line.find('"', pos + 1);
        if (end == std::string::npos) continue;
        const std::string_view value = line.substr(pos + 1, end - pos - 1);
        // Either an absolute path or one relative to $HOME; the last valid line counts.
        if (value.compare(0, 5, "$HOME") == 0 && (value.size() == 5 || value[5] == '/')) {
            if (home.empty()) continue;
            found = value.substr(5);
            inHome = true;
        } else if (value.empty() || value[0] != '/') {
            continue;
        } else {
            found = value;
            inHome = false;
        }
    }
    std::string dir;
    if (inHome) dir = home;
    dir += found;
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
    if (dir.empty() || dir == withoutTrailingSlashes(home)) return std::string();
    return dir;
}

}  // namespace platform
