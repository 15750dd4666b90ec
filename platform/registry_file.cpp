#include "platform/registry_file.h"

#include <errno.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

namespace platform {

namespace {

const char kHeader[] = "Windows Registry Editor Version 5.00";
const char kFileName[] = "registry.reg";

std::string& directoryOverride() {
    static std::string dir;
    return dir;
}

bool sameName(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        unsigned char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = x - 'A' + 'a';
        if (y >= 'A' && y <= 'Z') y = y - 'A' + 'a';
        if (x != y) return false;
    }
    return true;
}

bool storable(const std::string& s) {
    return s.find_first_of(std::string("\r\n\0", 3)) == std::string::npos;
}

std::string trimmedRight(const std::string& s) {
    size_t end = s.find_last_not_of(" \t");
    return end == std::string::npos ? std::string() : s.substr(0, end + 1);
}

void skipBlanks(const std::string& s, size_t& pos) {
    while (pos < s.size() && (s[pos] == ' ' || s[pos] == '\t')) ++pos;
}

// A quoted text at pos with the escapes \\ and \"; any other backslash is taken as it is.
// False when the closing quote is missing (a truncated line).
bool readQuoted(const std::string& s, size_t& pos, std::string& out) {
    if (pos >= s.size() || s[pos] != '"') return false;
    ++pos;
    while (pos < s.size()) {
        char c = s[pos];
        if (c == '\\' && pos + 1 < s.size() && (s[pos + 1] == '\\' || s[pos + 1] == '"')) {
            out += s[pos + 1];
            pos += 2;
        } else if (c == '"') {
            ++pos;
            return true;
        } else {
            out += c;
            ++pos;
        }
    }
    return false;
}

std::string quoted(const std::string& s) {
    std::string out = "\"";
    for (char c : s) {
        if (c == '\\' || c == '"') out += '\\';
        out += c;
    }
    return out + '"';
}

bool writeAll(int fd, const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
        ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += size_t(n);
    }
    return true;
}

// mkdir -p with mode 0700 for every folder it has to make.
bool makeDirectories(const std::string& dir) {
    for (size_t slash = dir.find('/', 1); slash != std::string::npos;
         slash = dir.find('/', slash + 1)) {
        if (::mkdir(dir.substr(0, slash).c_str(), 0700) != 0 && errno != EEXIST) return false;
    }
    if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return false;
    struct stat st;
    return ::stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

void setRegistryDirectory(const std::string& dir) {
    directoryOverride() = dir;
}

std::string registryDirectory() {
    if (!directoryOverride().empty()) return directoryOverride();
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    // The XDG rules ignore a relative data home.
    if (dataHome && dataHome[0] == '/') return std::string(dataHome) + "/daubrix";
    const char* home = std::getenv("HOME");
    if (!home || !home[0]) {
        const passwd* pw = ::getpwuid(::getuid());
        home = pw ? pw->pw_dir : nullptr;
    }
    if (!home || !home[0]) return std::string();
    return std::string(home) + "/.local/share/daubrix";
}

std::string registryFilePath() {
    std::string dir = registryDirectory();
    if (dir.empty()) return dir;
    if (dir.back() != '/') dir += '/';
    return dir + kFileName;
}

// One line of a key. Lines that are not string values are kept as they were read.
struct Line {
    std::string raw;
    bool named = false;  // raw is "name"=...
    std::string name;
    bool isString = false;
    std::string text;
};

struct RegistryFile::Section {
    bool isKey = false;  // false for the lines before the first key
    std::string name;
    std::vector<Line> lines;
};

namespace {

Line parseLine(const std::string& raw) {
    Line line;
    line.raw = raw;
    size_t pos = 0;
    std::string name;
    if (!readQuoted(raw, pos, name)) return line;
    skipBlanks(raw, pos);
    if (pos >= raw.size() || raw[pos] != '=') return line;
    ++pos;
    line.named = true;
    line.name = name;
    skipBlanks(raw, pos);
    std::string text;
    if (!readQuoted(raw, pos, text)) return line;  // dword:, hex:, a truncated string
    skipBlanks(raw, pos);
    if (pos != raw.size()) return line;
    line.isString = true;
    line.text = text;
    return line;
}

}  // namespace

RegistryFile::RegistryFile() {
    sections_.emplace_back(new Section);
}

RegistryFile::~RegistryFile() {}

bool RegistryFile::parse(const std::string& bytes) {
    sections_.clear();
    sections_.emplace_back(new Section);
    if (bytes.size() > kMaxFileSize) return false;
    size_t pos = bytes.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    bool first = true;
    while (pos < bytes.size()) {
        size_t end = bytes.find('\n', pos);
        if (end == std::string::npos) end = bytes.size();
        std::string raw = bytes.substr(pos, end - pos);
        pos = end + 1;
        while (!raw.empty() && raw.back() == '\r') raw.pop_back();
        if (first) {
            first = false;
            if (trimmedRight(raw) != kHeader) {
                sections_.resize(1);
                return false;
            }
            continue;
        }
        std::string trimmed = trimmedRight(raw);
        if (trimmed.empty()) continue;  // blank lines are written fresh between keys
        if (trimmed.size() >= 2 && trimmed.front() == '[' && trimmed.back() == ']') {
            sections_.emplace_back(new Section);
            sections_.back()->isKey = true;
            sections_.back()->name = trimmed.substr(1, trimmed.size() - 2);
            continue;
        }
        sections_.back()->lines.push_back(parseLine(raw));
    }
    if (first) return false;  // not even a header
    return true;
}

bool RegistryFile::load(const std::string& path) {
    parse(std::string(kHeader));  // empty until something better is read
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return errno == ENOENT || errno == ENOTDIR;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return false;
    }
    std::string bytes;
    char buffer[65536];
    bool ok = true;
    while (bytes.size() <= kMaxFileSize) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) ok = false;
        if (n <= 0) break;
        bytes.append(buffer, size_t(n));
    }
    ::close(fd);
    if (!ok) return false;
    parse(bytes);  // a file in another form reads as empty
    return true;
}

std::string RegistryFile::toText() const {
    std::string out = std::string(kHeader) + "\n";
    for (const auto& section : sections_) {
        if (section->isKey) out += "\n[" + section->name + "]\n";
        for (const Line& line : section->lines) out += line.raw + "\n";
    }
    return out;
}

bool RegistryFile::save(const std::string& path) const {
    size_t slash = path.rfind('/');
    std::string dir = slash == std::string::npos ? "." : path.substr(0, slash == 0 ? 1 : slash);
    if (!makeDirectories(dir)) return false;
    // A fixed name: a temporary file left by a crash is simply written over next time.
    std::string temp = path + ".tmp";
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    bool ok = writeAll(fd, toText()) && ::fsync(fd) == 0;
    ok = ::close(fd) == 0 && ok;
    if (!ok || ::rename(temp.c_str(), path.c_str()) != 0) {
        ::unlink(temp.c_str());
        return false;
    }
    // The rename itself must reach the disk before the save counts as done.
    int dirFd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
    return true;
}

RegistryFile::ValueState RegistryFile::value(const std::string& key, const std::string& name,
                                             std::string& out) const {
    const Line* found = nullptr;
    for (const auto& section : sections_) {
        if (!section->isKey || !sameName(section->name, key)) continue;
        for (const Line& line : section->lines) {
            if (line.named && sameName(line.name, name)) found = &line;
        }
    }
    if (!found) return Missing;
    if (!found->isString) return NotString;
    out = found->text;
    return String;
}

bool RegistryFile::setValue(const std::string& key, const std::string& name,
                            const std::string& text) {
    if (key.empty() || !storable(key) || !storable(name) || !storable(text)) return false;
    Line line;
    line.raw = quoted(name) + "=" + quoted(text);
    line.named = true;
    line.name = name;
    line.isString = true;
    line.text = text;
    // The entry that value() reads is the one to change.
    Line* found = nullptr;
    Section* lastSection = nullptr;
    for (auto& section : sections_) {
        if (!section->isKey || !sameName(section->name, key)) continue;
        lastSection = section.get();
        for (Line& l : section->lines) {
            if (l.named && sameName(l.name, name)) found = &l;
        }
    }
    if (found) {
        *found = line;
        return true;
    }
    if (!lastSection) {
        sections_.emplace_back(new Section);
        lastSection = sections_.back().get();
        lastSection->isKey = true;
        lastSection->name = key;
    }
    lastSection->lines.push_back(line);
    return true;
}

}  // namespace platform
