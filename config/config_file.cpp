#include "config/config_file.h"

#include <cstring>

namespace {

bool blank(char c) { return c == ' ' || c == '\t'; }

// The characters a name may hold, by byte.
struct NameCharacters {
    bool ok[256] = {};
    NameCharacters() {
        for (int c = 'a'; c <= 'z'; ++c) ok[c] = true;
        for (int c = 'A'; c <= 'Z'; ++c) ok[c] = true;
        for (int c = '0'; c <= '9'; ++c) ok[c] = true;
        ok[int('_')] = ok[int('-')] = ok[int('.')] = true;
    }
};
const NameCharacters kNameCharacters;

bool validName(const char* name, size_t size) {
    if (size == 0) return false;
    for (size_t i = 0; i < size; ++i)
        if (!kNameCharacters.ok[static_cast<unsigned char>(name[i])]) return false;
    return true;
}

// The bounds of text[from, to) without blanks at either end.
void trim(const char* text, size_t& from, size_t& to) {
    while (from < to && blank(text[from])) ++from;
    while (to > from && blank(text[to - 1])) --to;
}

}  // namespace

void ConfigFile::addLine(const char* raw, size_t size) {
    Line line;
    line.start = static_cast<uint32_t>(text_.size());
    line.size = static_cast<uint32_t>(size);
    text_.append(raw, size);
    text_ += '\n';
    classify(line);
    lines_.push_back(line);
}

void ConfigFile::classify(Line& line) {
    const char* text = text_.data();
    size_t from = line.start, to = line.start + line.size;
    trim(text, from, to);
    line.valueStart = static_cast<uint32_t>(from);
    line.valueSize = static_cast<uint32_t>(to - from);
    if (from == to) {
        line.kind = Blank;
    } else if (text[from] == '#' || text[from] == ';') {
        line.kind = Comment;
    } else {
        line.kind = Odd;
        const void* equals = std::memchr(text + from, '=', to - from);
        if (equals) {
            const size_t at = static_cast<size_t>(static_cast<const char*>(equals) - text);
            size_t nameFrom = from, nameTo = at;
            trim(text, nameFrom, nameTo);
            if (validName(text + nameFrom, nameTo - nameFrom)) {
                size_t valueFrom = at + 1, valueTo = to;
                trim(text, valueFrom, valueTo);
                line.kind = Setting;
                line.nameStart = static_cast<uint32_t>(nameFrom);
                line.nameSize = static_cast<uint32_t>(nameTo - nameFrom);
                line.valueStart = static_cast<uint32_t>(valueFrom);
                line.valueSize = static_cast<uint32_t>(valueTo - valueFrom);
            }
        }
    }
}

void ConfigFile::parse(std::string_view text) {
    lines_.clear();
    text_.clear();
    // Room for the lines a write-back sets (the window size) without moving the text.
    text_.reserve(text.size() + 128);
    // Byte-order marks at the start (an editor that added one to a file that had one).
    size_t pos = 0;
    while (text.compare(pos, 3, "\xEF\xBB\xBF") == 0) pos += 3;
    // One block for the lines: they are counted first.
    size_t count = 0;
    for (size_t at = pos; at < text.size(); ++count) {
        const size_t end = text.find('\n', at);
        at = end == std::string_view::npos ? text.size() : end + 1;
    }
    lines_.reserve(count + 2);  // and the two a window size may add
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        // Every carriage return before the line end belongs to it (CRLF, and the CRCRLF a
        // file copied through two converters gets): the line reads, and is written back,
        // without them, so it reads the same after a write-back.
        size_t stop = end;
        while (stop > pos && text[stop - 1] == '\r') --stop;
        addLine(text.data() + pos, stop - pos);
        pos = end + 1;
    }
}

std::string ConfigFile::toText() const {
    size_t size = 0;
    for (const Line& line : lines_) size += line.size + 1;
    std::string out;
    out.reserve(size);
    // Lines that follow each other in text_ (all of them, until one is set) go in one copy.
    size_t runStart = 0, runEnd = 0;
    for (const Line& line : lines_) {
        if (line.start != runEnd) {
            out.append(text_, runStart, runEnd - runStart);
            runStart = line.start;
        }
        runEnd = line.start + line.size + 1;
    }
    out.append(text_, runStart, runEnd - runStart);
    return out;
}

ConfigFile::LineView ConfigFile::lineAt(size_t i) const {
    const Line& line = lines_[i];
    LineView view;
    view.kind = line.kind;
    if (line.kind == Setting) view.name = range(line.nameStart, line.nameSize);
    view.value = range(line.valueStart, line.valueSize);
    return view;
}

std::vector<ConfigFile::Entry> ConfigFile::entries() const {
    std::vector<Entry> out;
    for (size_t i = 0; i < lines_.size(); ++i) {
        const LineView line = lineAt(i);
        if (line.kind == Setting)
            out.push_back(
                Entry{static_cast<int>(i) + 1, std::string(line.name), std::string(line.value)});
    }
    return out;
}

std::vector<ConfigFile::Entry> ConfigFile::oddLines() const {
    std::vector<Entry> out;
    for (size_t i = 0; i < lines_.size(); ++i) {
        const LineView line = lineAt(i);
        if (line.kind == Odd)
            out.push_back(Entry{static_cast<int>(i) + 1, std::string(), std::string(line.value)});
    }
    return out;
}

ConfigFile::Line* ConfigFile::lastSetting(const std::string& name) {
    for (size_t i = lines_.size(); i-- > 0;) {
        const Line& line = lines_[i];
        if (line.kind == Setting && range(line.nameStart, line.nameSize) == name) return &lines_[i];
    }
    return nullptr;
}

bool ConfigFile::find(const std::string& name, std::string& value) const {
    const Line* line = const_cast<ConfigFile*>(this)->lastSetting(name);
    if (!line) return false;
    value.assign(text_, line->valueStart, line->valueSize);
    return true;
}

void ConfigFile::set(const std::string& name, const std::string& value) {
    // The new line goes at the end of the text; the line it replaces keeps its place.
    Line* old = lastSetting(name);
    const size_t index = old ? static_cast<size_t>(old - lines_.data()) : lines_.size();
    // Written straight after the text: "name = value".
    Line line;
    line.start = static_cast<uint32_t>(text_.size());
    line.size = static_cast<uint32_t>(name.size() + 3 + value.size());
    text_ += name;
    text_ += " = ";
    text_ += value;
    text_ += '\n';
    classify(line);
    lines_.push_back(line);
    if (index < lines_.size() - 1) {
        lines_[index] = lines_.back();
        lines_.pop_back();
    }
}
