#pragma once
// The settings file as its lines: `name = value`, comments (lines starting with # or ;)
// and blank lines. Every line is kept as it was read, so writing one value back changes
// that line alone and leaves the player's comments, unknown names and odd lines in place.
#include <string>
#include <vector>

class ConfigFile {
public:
    struct Entry {
        int line = 0;  // 1-based
        std::string name, value;
    };

    // Takes a file's text (LF or CRLF line ends, an optional UTF-8 byte-order mark).
    void parse(const std::string& text);
    std::string toText() const;  // LF line ends, a final line end

    // Every `name = value` line in file order; names and values without surrounding blanks.
    std::vector<Entry> entries() const;
    // Lines that are neither blank, nor comments, nor `name = value`: number and text.
    std::vector<Entry> oddLines() const;

    // The value of the last line that sets `name`; false when none does.
    bool find(const std::string& name, std::string& value) const;
    // Changes the last line that sets `name`, or adds `name = value` at the end.
    void set(const std::string& name, const std::string& value);

private:
    struct Line {
        std::string raw;
        bool isEntry = false;
        std::string name, value;
    };
    static Line readLine(const std::string& raw);
    std::vector<Line> lines_;
};
