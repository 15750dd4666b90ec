#pragma once
// The settings file as its lines: `name = value`, comments (lines starting with # or ;)
// and blank lines. Every line is kept as it was read, so writing one value back changes
// that line alone and leaves the player's comments, unknown names and odd lines in place.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class ConfigFile {
public:
    struct Entry {
        int line = 0;  // 1-based
        std::string name, value;
    };

    // Takes a file's text (LF or CRLF line ends, an optional UTF-8 byte-order mark).
    void parse(std::string_view text);
    std::string toText() const;  // LF line ends, a final line end

    // Every `name = value` line in file order; names and values without surrounding blanks.
    std::vector<Entry> entries() const;
    // Lines that are neither blank, nor comments, nor `name = value`: number and text.
    std::vector<Entry> oddLines() const;

    // One line as it reads, without copying: an entry's name and value, or an odd line's
    // text (trimmed) in `value`. The views last until the file next changes.
    enum Kind { Blank, Comment, Setting, Odd };
    struct LineView {
        Kind kind = Blank;
        std::string_view name, value;
    };
    std::size_t lineCount() const { return lines_.size(); }
    LineView lineAt(std::size_t i) const;  // i below lineCount; line i + 1 of the file

    // The value of the last line that sets `name`; false when none does.
    bool find(const std::string& name, std::string& value) const;
    // Changes the last line that sets `name`, or adds `name = value` at the end.
    void set(const std::string& name, const std::string& value);

private:
    // A line's text lies in text_ from `start`, `size` bytes, followed by a line end; the
    // name and value of an entry, and the trimmed text of the others, are ranges of it.
    struct Line {
        uint32_t start = 0, size = 0;
        uint32_t nameStart = 0, nameSize = 0;
        uint32_t valueStart = 0, valueSize = 0;
        Kind kind = Blank;
    };
    void addLine(const char* text, std::size_t size);
    void classify(Line& line);  // the kind and ranges of a line whose text is in text_
    Line* lastSetting(const std::string& name);
    std::string_view range(uint32_t start, uint32_t size) const {
        return std::string_view(text_.data() + start, size);
    }
    std::string text_;  // every line read or set, each with its '\n'
    std::vector<Line> lines_;
};
