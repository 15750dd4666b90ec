#include "config/config_file.h"

namespace {

std::string trimmed(const std::string& s) {
    size_t start = s.find_first_not_of(" \t");
    if (start == std::string::npos) return std::string();
    size_t end = s.find_last_not_of(" \t");
    return s.substr(start, end - start + 1);
}

bool validName(const std::string& name) {
    if (name.empty()) return false;
    for (char c : name) {
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                  c == '_' || c == '-' || c == '.';
        if (!ok) return false;
    }
    return true;
}

}  // namespace

ConfigFile::Line ConfigFile::readLine(const std::string& raw) {
    Line line;
    line.raw = raw;
    std::string text = trimmed(raw);
    if (text.empty() || text[0] == '#' || text[0] == ';') return line;
    size_t equals = text.find('=');
    if (equals == std::string::npos) return line;
    std::string name = trimmed(text.substr(0, equals));
    if (!validName(name)) return line;
    line.isEntry = true;
    line.name = name;
    line.value = trimmed(text.substr(equals + 1));
    return line;
}

void ConfigFile::parse(const std::string& text) {
    lines_.clear();
    // Byte-order marks at the start (an editor that added one to a file that had one).
    size_t pos = 0;
    while (text.compare(pos, 3, "\xEF\xBB\xBF") == 0) pos += 3;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string::npos) end = text.size();
        // Every carriage return before the line end belongs to it (CRLF, and the CRCRLF a
        // file copied through two converters gets): the line reads, and is written back,
        // without them, so it reads the same after a write-back.
        size_t stop = end;
        while (stop > pos && text[stop - 1] == '\r') --stop;
        lines_.push_back(readLine(text.substr(pos, stop - pos)));
        pos = end + 1;
    }
}

std::string ConfigFile::toText() const {
    size_t size = 0;
    for (const Line& line : lines_) size += line.raw.size() + 1;
    std::string out;
    out.reserve(size);
    for (const Line& line : lines_) {
        out += line.raw;
        out += '\n';
    }
    return out;
}

std::vector<ConfigFile::Entry> ConfigFile::entries() const {
    std::vector<Entry> out;
    for (size_t i = 0; i < lines_.size(); ++i)
        if (lines_[i].isEntry)
            out.push_back(Entry{static_cast<int>(i) + 1, lines_[i].name, lines_[i].value});
    return out;
}

std::vector<ConfigFile::Entry> ConfigFile::oddLines() const {
    std::vector<Entry> out;
    for (size_t i = 0; i < lines_.size(); ++i) {
        const Line& line = lines_[i];
        std::string text = trimmed(line.raw);
        if (line.isEntry || text.empty() || text[0] == '#' || text[0] == ';') continue;
        out.push_back(Entry{static_cast<int>(i) + 1, std::string(), text});
    }
    return out;
}

bool ConfigFile::find(const std::string& name, std::string& value) const {
    for (size_t i = lines_.size(); i-- > 0;) {
        if (lines_[i].isEntry && lines_[i].name == name) {
            value = lines_[i].value;
            return true;
        }
    }
    return false;
}

void ConfigFile::set(const std::string& name, const std::string& value) {
    Line line = readLine(name + " = " + value);
    for (size_t i = lines_.size(); i-- > 0;) {
        if (lines_[i].isEntry && lines_[i].name == name) {
            lines_[i] = line;
            return;
        }
    }
    lines_.push_back(line);
}
