#include "platform/registry_file.h"

#include "platform/file_store.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

namespace platform {

namespace {

const char kHeader[] = "Windows Registry Editor Version 5.00";
const char kOldHeader[] = "REGEDIT4";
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

void setError(int* error, int value) {
    if (error) *error = value;
}

std::string folderOf(const std::string& path) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return path.substr(0, slash == 0 ? 1 : slash);
}

// Copies the file at `from` into a new file `to` (which must not exist), flushed to disk.
// False with errno set; nothing is left at `to` then.
bool copyInto(const std::string& from, const std::string& to) {
    int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (in < 0) return false;
    int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (out < 0) {
        int e = errno;
        ::close(in);
        errno = e;
        return false;
    }
    char buffer[65536];
    bool ok = true;
    for (;;) {
        ssize_t n = ::read(in, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) ok = false;
        if (n <= 0) break;
        if (!writeAll(out, buffer, size_t(n))) {
            ok = false;
            break;
        }
    }
    if (ok && ::fsync(out) != 0) ok = false;
    int e = errno;
    if (::close(out) != 0 && ok) {
        ok = false;
        e = errno;
    }
    ::close(in);
    if (!ok) {
        ::unlink(to.c_str());
        errno = e;
    }
    return ok;
}

// Whether two files hold the same bytes: the same file, or equal contents.
bool sameBytes(const std::string& a, const struct stat& sa, const std::string& b,
               const struct stat& sb) {
    if (sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino) return true;
    if (sa.st_size != sb.st_size) return false;
    int fa = ::open(a.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    int fb = ::open(b.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    bool same = fa >= 0 && fb >= 0;
    char x[16384], y[16384];
    while (same) {
        ssize_t n = ::read(fa, x, sizeof x);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            same = n == 0;
            break;
        }
        size_t got = 0;
        while (got < size_t(n)) {
            ssize_t m = ::read(fb, y + got, size_t(n) - got);
            if (m < 0 && errno == EINTR) continue;
            if (m <= 0) break;
            got += size_t(m);
        }
        same = got == size_t(n) && std::memcmp(x, y, got) == 0;
    }
    if (fa >= 0) ::close(fa);
    if (fb >= 0) ::close(fb);
    return same;
}

// UTF-16 (after its byte-order mark) as UTF-8. A lone surrogate becomes U+FFFD.
std::string utf8OfUtf16(const std::string& bytes, bool littleEndian) {
    std::string out;
    out.reserve(bytes.size() / 2);
    auto unit = [&](size_t i) {
        unsigned a = static_cast<unsigned char>(bytes[i]);
        unsigned b = static_cast<unsigned char>(bytes[i + 1]);
        return littleEndian ? a | b << 8 : a << 8 | b;
    };
    auto put = [&](unsigned c) {
        if (c < 0x80) {
            out += char(c);
        } else if (c < 0x800) {
            out += char(0xC0 | c >> 6);
            out += char(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += char(0xE0 | c >> 12);
            out += char(0x80 | (c >> 6 & 0x3F));
            out += char(0x80 | (c & 0x3F));
        } else {
            out += char(0xF0 | c >> 18);
            out += char(0x80 | (c >> 12 & 0x3F));
            out += char(0x80 | (c >> 6 & 0x3F));
            out += char(0x80 | (c & 0x3F));
        }
    };
    for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
        unsigned c = unit(i);
        if (c >= 0xD800 && c < 0xDC00 && i + 3 < bytes.size()) {
            unsigned low = unit(i + 2);
            if (low >= 0xDC00 && low < 0xE000) {
                put(0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00));
                i += 2;
                continue;
            }
        }
        put(c >= 0xD800 && c < 0xE000 ? 0xFFFD : c);
    }
    return out;
}

}  // namespace

void setRegistryDirectory(const std::string& dir) { directoryOverride() = dir; }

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

bool makeRegistryDirectory() {
    std::string dir = registryDirectory();
    std::string ignored;
    return !dir.empty() && makeFolders(dir, ignored);
}

bool keepAside(const std::string& path, std::string& aside, int* error) {
    aside.clear();
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) {
        if (errno == ENOENT) return true;  // nothing there to keep
        setError(error, errno);
        return false;
    }
    int failure = EEXIST;
    for (int n = 0; n < 1000; ++n) {
        std::string name = path + ".bak" + (n ? "." + std::to_string(n) : std::string());
        struct stat kept;
        if (::stat(name.c_str(), &kept) == 0) {
            // Kept already (a save that failed after keeping it, tried again): not twice.
            if (S_ISREG(kept.st_mode) && sameBytes(path, st, name, kept)) {
                aside = name;
                return true;
            }
            continue;
        }
        // The same bytes under a second name: nothing to copy, nothing to run out of room for.
        if (::linkat(AT_FDCWD, path.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
            syncFolder(folderOf(name));
            aside = name;
            return true;
        }
        if (errno == EEXIST) continue;
        // File systems without hard links (or with them across folders refused): a copy.
        if (copyInto(path, name)) {
            syncFolder(folderOf(name));
            aside = name;
            return true;
        }
        failure = errno;
        if (failure != EEXIST) break;
    }
    setError(error, failure);
    return false;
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

RegistryFile::RegistryFile() { sections_.emplace_back(new Section); }

RegistryFile::~RegistryFile() {}

bool RegistryFile::parse(const std::string& raw) {
    sections_.clear();
    sections_.emplace_back(new Section);
    form_ = NotRegistry;
    if (raw.size() > kMaxFileSize) return false;
    if (raw.empty()) {
        form_ = OwnForm;  // nothing in it to keep
        return true;
    }
    bool other = false;
    std::string bytes;
    if (raw.compare(0, 2, "\xFF\xFE") == 0 || raw.compare(0, 2, "\xFE\xFF") == 0) {
        // What the registry editor exports: UTF-16 behind its byte-order mark.
        bytes = utf8OfUtf16(raw.substr(2), raw[0] == '\xFF');
        other = true;
    } else {
        bytes = raw.compare(0, 3, "\xEF\xBB\xBF") == 0 ? raw.substr(3) : raw;
    }
    size_t pos = 0;
    bool header = false;
    while (pos < bytes.size()) {
        size_t end = bytes.find('\n', pos);
        if (end == std::string::npos) end = bytes.size();
        std::string line = bytes.substr(pos, end - pos);
        pos = end + 1;
        while (!line.empty() && line.back() == '\r') line.pop_back();
        if (!header) {
            std::string trimmed = trimmedRight(line);
            if (trimmed.empty()) continue;  // blank lines before the header
            if (trimmed == kOldHeader) {
                other = true;
            } else if (trimmed != kHeader) {
                sections_.resize(1);
                return false;
            }
            header = true;
            continue;
        }
        std::string trimmed = trimmedRight(line);
        if (trimmed.empty()) continue;  // blank lines are written fresh between keys
        if (trimmed.size() >= 2 && trimmed.front() == '[' && trimmed.back() == ']') {
            sections_.emplace_back(new Section);
            sections_.back()->isKey = true;
            sections_.back()->name = trimmed.substr(1, trimmed.size() - 2);
            continue;
        }
        sections_.back()->lines.push_back(parseLine(line));
    }
    if (!header) {
        sections_.resize(1);
        return false;  // not even a header
    }
    form_ = other ? OtherForm : OwnForm;
    return true;
}

bool RegistryFile::load(const std::string& path, int* error) {
    parse(std::string());  // empty until something better is read
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        if (errno == ENOENT || errno == ENOTDIR) return true;
        setError(error, errno);
        return false;
    }
    struct stat st;
    if (::fstat(fd, &st) != 0) {
        setError(error, errno);
        ::close(fd);
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        setError(error, S_ISDIR(st.st_mode) ? EISDIR : EINVAL);
        ::close(fd);
        return false;
    }
    std::string bytes;
    char buffer[65536];
    bool ok = true;
    while (bytes.size() <= kMaxFileSize) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            ok = false;
            setError(error, errno);
        }
        if (n <= 0) break;
        bytes.append(buffer, size_t(n));
    }
    ::close(fd);
    if (!ok) return false;
    parse(bytes);  // a file in no form we read reads as empty; form() tells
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

bool RegistryFile::save(const std::string& path, int* error) const {
    // The table is the player's own: a new file is theirs alone. One game uses a data folder
    // at a time (its lock), so what a killed save left there can go.
    ReplaceOptions options;
    options.newFileMode = 0600;
    options.cleanStale = true;
    std::string message;
    if (replaceFile(path, toText(), message, options)) return true;
    setError(error, errno);
    return false;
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
