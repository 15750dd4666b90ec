/*
 * Turns registry text into sections and lines, looks up and changes string values, and writes the
 * text back with the lines it cannot interpret kept. parse decodes the bytes into text_ and cuts
 * them into lines whose pieces are offsets; setValue puts its own pieces into added_. Lookups go
 * through a hash index built on the first one after a parse or an added line, so even const
 * lookups write to the object and threads sharing it need a lock. Beside the class stand functions
 * that choose the data folder and keep a file's bytes under a second name.
 */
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

// The explicit length 3 keeps the NUL in the search set; a plain literal would end before it. An
// entry takes one line, so a line break inside a name or text would split it on the next read.
bool storable(const std::string& s) {
    return s.find_first_of(std::string("\r\n\0", 3)) == std::string::npos;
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

// A name directly under the root keeps its slash, so /x gives / and not an empty string; /a/x
// gives /a, and a bare x gives the current folder.
std::string folderOf(const std::string& path) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return path.substr(0, slash == 0 ? 1 : slash);
}

// Copies the file at `from` into a new file `to` (which must not exist), flushed to disk.
// False with errno set; nothing is left at `to` then.
bool copyInto(const std::string& from, const std::string& to) {
    // O_NONBLOCK keeps the open from waiting for a writer when the path is a FIFO.
    int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (in < 0) return false;
    // O_EXCL makes an existing name fail with EEXIST, which keepAside takes as the sign to try the
    // next one. Mode 0600 limits the copy to its owner, whatever the source allowed.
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
    // The reason is saved because close and unlink may overwrite errno. A failing close replaces
    // it only when nothing failed earlier, so the caller sees the first error.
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
        // read may return fewer bytes than asked, so the second file is read until it has given as
        // many as the first. If it ends or fails early, got stays below n and the files count as
        // different.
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
                // Each half carries ten bits: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 =
                // 0x1F600, which put writes as four bytes. The extra step of 2 then skips the low
                // half.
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
    // Reported when all 1000 names, from .bak to .bak.999, are taken by something else.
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
            // Both names now lead to one file, so writing into path in place would change the kept
            // bytes too. Renaming a new file over path leaves them alone.
            syncFolder(folderOf(name));
            aside = name;
            return true;
        }
        // The name can be taken although stat failed on it: something made it in between, or it is
        // a symbolic link that leads nowhere.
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

namespace {

// ASCII upper case folded to lower case, by byte.
struct Folding {
    // Indexed by unsigned byte. Bytes above 0x7F map to themselves, so letters beyond ASCII match
    // only when their bytes are identical, and the locale plays no part.
    unsigned char lower[256];
    Folding() {
        for (int c = 0; c < 256; ++c) lower[c] = static_cast<unsigned char>(c);
        for (int c = 'A'; c <= 'Z'; ++c) lower[c] = static_cast<unsigned char>(c - 'A' + 'a');
    }
};
const Folding kFolding;

bool sameFolded(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    if (a == b) return true;  // mostly the same case too: one comparison of the bytes
    for (size_t i = 0; i < a.size(); ++i)
        if (kFolding.lower[static_cast<unsigned char>(a[i])] !=
            kFolding.lower[static_cast<unsigned char>(b[i])])
            return false;
    return true;
}

// Hashes the folded bytes, so names that sameFolded calls equal start at the same slot of the
// index. The two must fold alike, or find would miss entries.
uint32_t foldedHash(std::string_view s, uint32_t h = 2166136261u) {
    for (char c : s) h = (h ^ kFolding.lower[static_cast<unsigned char>(c)]) * 16777619u;
    return h;
}

// The end of s[from, to) without the blanks after it.
size_t trimmedEnd(const std::string& s, size_t from, size_t to) {
    while (to > from && (s[to - 1] == ' ' || s[to - 1] == '\t')) --to;
    return to;
}

}  // namespace

// Returns an offset and not a pointer, so earlier Ranges stay right when added_ grows and moves.
// Text that setValue has replaced stays in added_ until the next parse.
RegistryFile::Range RegistryFile::add(std::string_view s) {
    Range r;
    r.at = static_cast<uint32_t>(added_.size());
    r.size = static_cast<uint32_t>(s.size());
    r.added = true;
    added_.append(s.data(), s.size());
    return r;
}

// A quoted text at pos with the escapes \\ and \"; any other backslash is taken as it is.
// False when the closing quote is missing (a truncated line).
bool RegistryFile::readQuoted(size_t& pos, size_t end, Range& out) {
    if (pos >= end || text_[pos] != '"') return false;
    const char* start = text_.data() + pos + 1;
    const size_t rest = end - pos - 1;
    const void* quote = std::memchr(start, '"', rest);
    const size_t before =
        quote ? static_cast<size_t>(static_cast<const char*>(quote) - start) : rest;
    // With no backslash before it, the first quote found is the closing one. For "Rank001" at pos
    // 0, before is 7, so the Range is 7 bytes from offset 1 and pos moves by 9, past both quotes.
    if (quote && !std::memchr(start, '\\', before)) {
        // No escapes: the text as it stands in the line.
        out.at = static_cast<uint32_t>(pos + 1);
        out.size = static_cast<uint32_t>(before);
        out.added = false;
        pos += before + 2;
        return true;
    }
    std::string text;
    ++pos;
    while (pos < end) {
        const char c = text_[pos];
        // A backslash and quote in the line become a lone quote in the result. Such text is no
        // longer one unbroken piece of text_, so it goes into added_.
        if (c == '\\' && pos + 1 < end && (text_[pos + 1] == '\\' || text_[pos + 1] == '"')) {
            text += text_[pos + 1];
            pos += 2;
        } else if (c == '"') {
            ++pos;
            out = add(text);
            return true;
        } else {
            text += c;
            ++pos;
        }
    }
    return false;
}

// Fills the line step by step and returns at the first thing that does not fit: a comment has only
// raw, "x"=dword:1 also gets its name, and "x"="1" gets isString and text as well. A blank before
// the first quote already stops it.
RegistryFile::Line RegistryFile::parseLine(size_t start, size_t end) {
    Line line;
    line.raw.at = static_cast<uint32_t>(start);
    line.raw.size = static_cast<uint32_t>(end - start);
    size_t pos = start;
    Range name;
    if (!readQuoted(pos, end, name)) return line;
    while (pos < end && (text_[pos] == ' ' || text_[pos] == '\t')) ++pos;
    if (pos >= end || text_[pos] != '=') return line;
    ++pos;
    line.named = true;
    line.name = name;
    while (pos < end && (text_[pos] == ' ' || text_[pos] == '\t')) ++pos;
    Range text;
    if (!readQuoted(pos, end, text)) return line;  // dword:, hex:, a truncated string
    while (pos < end && (text_[pos] == ' ' || text_[pos] == '\t')) ++pos;
    if (pos != end) return line;
    line.isString = true;
    line.text = text;
    return line;
}

RegistryFile::RegistryFile() { sections_.emplace_back(); }

RegistryFile::~RegistryFile() {}

// Everything is reset first, with form_ at NotRegistry, so each refusal below leaves an empty
// registry marked as such. The index goes too, since it holds numbers of the old lines.
bool RegistryFile::parse(const std::string& raw) {
    sections_.clear();
    sections_.emplace_back();
    lines_.clear();
    linesRead_ = 0;
    text_.clear();
    added_.clear();
    indexed_ = false;
    form_ = NotRegistry;
    // The limit also keeps offsets into text_ well inside the 32 bits of a Range, as a two-byte
    // UTF-16 unit grows to three bytes at most.
    if (raw.size() > kMaxFileSize) return false;
    if (raw.empty()) {
        form_ = OwnForm;  // nothing in it to keep
        return true;
    }
    bool other = false;
    if (raw.compare(0, 2, "\xFF\xFE") == 0 || raw.compare(0, 2, "\xFE\xFF") == 0) {
        // What the registry editor exports: UTF-16 behind its byte-order mark.
        text_ = utf8OfUtf16(raw.substr(2), raw[0] == '\xFF');
        other = true;
    } else if (raw.compare(0, 3, "\xEF\xBB\xBF") == 0) {
        text_.assign(raw, 3, std::string::npos);
    } else {
        text_ = raw;
    }
    const std::string& bytes = text_;
    const std::string_view header(kHeader), oldHeader(kOldHeader);
    // One block for the lines: they are counted first.
    size_t count = 0;
    for (size_t at = 0; at < bytes.size(); ++count) {
        const size_t end = bytes.find('\n', at);
        at = end == std::string::npos ? bytes.size() : end + 1;
    }
    lines_.reserve(count);
    size_t pos = 0;
    bool headerSeen = false;
    while (pos < bytes.size()) {
        size_t end = bytes.find('\n', pos);
        if (end == std::string::npos) end = bytes.size();
        const size_t start = pos;
        pos = end + 1;
        while (end > start && bytes[end - 1] == '\r') --end;
        // The trimmed view serves to recognise headers, keys and blank lines. parseLine gets the
        // untrimmed end, so a line's trailing blanks are written back.
        const size_t trimmed = trimmedEnd(bytes, start, end);
        const std::string_view line(bytes.data() + start, trimmed - start);
        if (!headerSeen) {
            if (line.empty()) continue;  // blank lines before the header
            if (line == oldHeader) {
                other = true;
            } else if (line != header) {
                sections_.resize(1);
                lines_.clear();
                return false;
            }
            headerSeen = true;
            continue;
        }
        if (line.empty()) continue;  // blank lines are written fresh between keys
        // The name is what stands between the brackets: [A\B] is 5 bytes, so the name is 3 bytes
        // from start + 1. A key listed twice gets two sections, and lookups match by name across
        // both.
        if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
            sections_.emplace_back();
            sections_.back().isKey = true;
            sections_.back().name.at = static_cast<uint32_t>(start + 1);
            sections_.back().name.size = static_cast<uint32_t>(line.size() - 2);
            continue;
        }
        lines_.push_back(parseLine(start, end));
        lines_.back().section = static_cast<uint32_t>(sections_.size() - 1);
    }
    if (!headerSeen) {
        sections_.resize(1);
        lines_.clear();
        return false;  // not even a header
    }
    linesRead_ = lines_.size();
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
    // The open descriptor is asked and not the path, so the answer is about the very file that
    // gets read.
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
    // Reading stops once the limit is passed, by one buffer at most, and parse then refuses the
    // size. A huge file is never read whole.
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
    // sizeof counts the header's closing NUL, which pays for its line feed. The 4 covers the two
    // line feeds and two brackets around a key name.
    size_t size = sizeof kHeader;
    for (const Section& section : sections_) size += section.name.size + 4;
    for (const Line& line : lines_) size += line.raw.size + 1;
    std::string out;
    out.reserve(size);
    out += kHeader;
    out += '\n';
    size_t next = 0;  // the first line read not yet written
    for (size_t s = 0; s < sections_.size(); ++s) {
        const Section& section = sections_[s];
        if (section.isKey) {
            out += "\n[";
            out += view(section.name);
            out += "]\n";
        }
        // Lines from the file stand in section order, so one cursor passes over them once in the
        // whole run.
        for (; next < linesRead_ && lines_[next].section == s; ++next) {
            out += view(lines_[next].raw);
            out += '\n';
        }
        // Lines added by setValue stand in the order they were set, whatever their section, so
        // each section searches all of them for its own.
        for (size_t i = linesRead_; i < lines_.size(); ++i) {
            if (lines_[i].section != s) continue;
            out += view(lines_[i].raw);
            out += '\n';
        }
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

void RegistryFile::buildIndex() const {
    size_t named = 0;
    for (const Line& line : lines_) named += line.named ? 1 : 0;
    // A power of two lets & (slots - 1) wrap the position. Having at least twice as many slots as
    // named lines leaves free ones, which the probe loops here and in find need in order to end: 9
    // named lines give 32 slots, as 16 is less than 18.
    size_t slots = 16;
    while (slots < 2 * named) slots *= 2;
    index_.assign(slots, Slot());
    for (size_t l = 0; l < lines_.size(); ++l) {
        const Line& line = lines_[l];
        if (!line.named || !sections_[line.section].isKey) continue;
        const std::string_view key = view(sections_[line.section].name);
        const std::string_view name = view(line.name);
        // By the value name alone: a key's name is long, and files hold one key or few.
        for (size_t at = foldedHash(name) & (slots - 1);; at = (at + 1) & (slots - 1)) {
            Slot& slot = index_[at];
            if (slot.line != 0) {
                const Line& other = lines_[slot.line - 1];
                if (!sameFolded(view(sections_[other.section].name), key) ||
                    !sameFolded(view(other.name), name))
                    continue;
            }
            // Free, or the same entry earlier in the file: this later one counts.
            slot.line = static_cast<uint32_t>(l + 1);
            break;
        }
    }
    indexed_ = true;
}

// The pointer leads into lines_, so it holds only until a line is added or the file is parsed
// again.
const RegistryFile::Line* RegistryFile::find(const std::string& key,
                                             const std::string& name) const {
    if (!indexed_) buildIndex();
    const size_t slots = index_.size();
    for (size_t at = foldedHash(name) & (slots - 1);; at = (at + 1) & (slots - 1)) {
        const Slot& slot = index_[at];
        // Entries are never taken out of the index singly, so a free slot proves that the name was
        // not placed further along.
        if (slot.line == 0) return nullptr;
        const Line& line = lines_[slot.line - 1];
        if (sameFolded(view(sections_[line.section].name), key) &&
            sameFolded(view(line.name), name))
            return &line;
    }
}

RegistryFile::ValueState RegistryFile::state(const std::string& key,
                                             const std::string& name) const {
    const Line* found = find(key, name);
    return !found ? Missing : found->isString ? String : NotString;
}

RegistryFile::ValueState RegistryFile::value(const std::string& key, const std::string& name,
                                             std::string& out) const {
    std::string_view text;
    const ValueState state = value(key, name, text);
    if (state == String) out.assign(text.data(), text.size());
    return state;
}

RegistryFile::ValueState RegistryFile::value(const std::string& key, const std::string& name,
                                             std::string_view& out) const {
    const Line* found = find(key, name);
    if (!found) return Missing;
    if (!found->isString) return NotString;
    out = view(found->text);
    return String;
}

bool RegistryFile::setValue(const std::string& key, const std::string& name,
                            const std::string& text) {
    // The checks come before the first change, so a refusal leaves the registry as it was. An
    // empty value name passes; an empty key does not.
    if (key.empty() || !storable(key) || !storable(name) || !storable(text)) return false;
    Line line;
    // raw holds the escaped form for the file, while name and text hold the plain forms that
    // lookups compare and return.
    line.raw = add(quoted(name) + "=" + quoted(text));
    line.named = true;
    line.name = add(name);
    line.isString = true;
    line.text = add(text);
    // The entry that value() reads is the one to change: it keeps its place.
    if (const Line* found = find(key, name)) {
        // The index stays valid here: the line keeps its number, and its key and name equal the
        // old ones apart from case. The name takes the spelling given in this call.
        line.section = found->section;
        lines_[static_cast<size_t>(found - lines_.data())] = line;
        return true;
    }
    size_t last = sections_.size();
    // There is no break on a match, so with a key listed twice the later section wins. size()
    // stands for no match.
    for (size_t s = 0; s < sections_.size(); ++s)
        if (sections_[s].isKey && sameFolded(view(sections_[s].name), key)) last = s;
    if (last == sections_.size()) {
        sections_.emplace_back();
        sections_.back().isKey = true;
        sections_.back().name = add(key);
    }
    line.section = static_cast<uint32_t>(last);
    lines_.push_back(line);
    // The new line has no slot yet and may call for a bigger table, so the next find builds the
    // index again.
    indexed_ = false;
    return true;
}

}  // namespace platform
