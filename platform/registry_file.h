#pragma once
// The registry of the Linux game: one text file, registry.reg, in the exported-registry form
//
//   Windows Registry Editor Version 5.00
//
//   [HKEY_LOCAL_MACHINE\Software\Kovrin\Daubrix]
//   "Rank001"="..."
//
// String values are read and written; every other line (other keys, dword: values,
// comments) is kept as it was, so saving never drops what the game does not own. Files the
// registry editor exports read too: UTF-16 with a byte-order mark, CRLF line ends, a
// REGEDIT4 header, blank lines before the header. Writing is always in the form above.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The folder that holds registry.reg: the one set here (daubrix-headless --data-dir), else
// $XDG_DATA_HOME/daubrix, else $HOME/.local/share/daubrix; empty when there is none.
void setRegistryDirectory(const std::string& dir);  // empty = the default
std::string registryDirectory();
std::string registryFilePath();  // registryDirectory() + "/registry.reg", or empty
// Makes registryDirectory() (and its parents) with mode 0700 where missing; false when it
// cannot be a folder.
bool makeRegistryDirectory();

// Keeps the bytes of the file at `path` (through symbolic links, of the file they lead to)
// under a name of its own in path's folder: path.bak, else path.bak.1, path.bak.2 and on;
// nothing that exists is ever replaced, and bytes already kept under one of those names are
// not kept twice (`aside` is that name). A second name for the same file where the file
// system allows one, else a copy flushed to disk. True with `aside` empty when there is no
// file; false (with the errno value in `error`) when no copy could be made.
bool keepAside(const std::string& path, std::string& aside, int* error = nullptr);

class RegistryFile {
public:
    // Reading stops here; a bigger file is treated as not a registry file.
    static constexpr std::size_t kMaxFileSize = 1 << 20;

    // How the bytes that were read came: in the form save writes (an empty or missing file
    // too), in another form that reads all the same (UTF-16, REGEDIT4), or as no registry
    // file at all (too big, no header): that one reads as empty.
    enum Form { OwnForm, OtherForm, NotRegistry };

    RegistryFile();
    ~RegistryFile();

    // A missing file is an empty registry (true). A file that exists but cannot be read is
    // false, with the errno value in `error`. Anything else is true; form() says how it came.
    bool load(const std::string& path, int* error = nullptr);
    // The same from bytes in memory; false when they are not a registry file.
    bool parse(const std::string& bytes);
    Form form() const { return form_; }
    std::string toText() const;  // LF line ends
    // Safe replacement: a temporary file of its own in the same folder (created exclusively,
    // flushed and synced) renamed over the old one; through a symbolic link, over the file it
    // leads to. Creates the missing folders (mode 0700); an existing file keeps its
    // permissions. Temporary files a killed save left behind are removed first. False (with
    // the errno value in `error`) when nothing was saved; the old file is then untouched.
    bool save(const std::string& path, int* error = nullptr) const;

    enum ValueState { Missing, NotString, String };
    // Key names like "HKEY_LOCAL_MACHINE\Software\Kovrin\Daubrix"; key and value names
    // compare without regard to ASCII case, and the last of repeated entries counts.
    ValueState value(const std::string& key, const std::string& name, std::string& out) const;
    // The same as a view of the text, good until the file next changes.
    ValueState value(const std::string& key, const std::string& name, std::string_view& out) const;
    // The same without the text.
    ValueState state(const std::string& key, const std::string& name) const;
    // Sets a string value, adding the key when missing; false when the text cannot be stored
    // (line breaks or NUL in it or in the names).
    bool setValue(const std::string& key, const std::string& name, const std::string& text);

private:
    // A piece of text: in the bytes read (text_) or in what was added since (added_).
    struct Range {
        uint32_t at = 0, size = 0;
        bool added = false;
    };
    // One line of a key. Lines that are not string values are kept as they were read.
    struct Line {
        Range raw;
        bool named = false;  // raw is "name"=...
        bool isString = false;
        Range name, text;  // without their escapes
        uint32_t section = 0;
    };
    struct Section {
        bool isKey = false;  // false for the lines before the first key
        Range name;
    };
    // Where each named line of a key is, by key and value name (ASCII case folded), the
    // last of repeated entries kept; built when first asked after a change.
    struct Slot {
        uint32_t line = 0;  // an index of lines_ + 1; 0 for a free slot
    };

    std::string_view view(const Range& r) const {
        return std::string_view((r.added ? added_ : text_).data() + r.at, r.size);
    }
    Range add(std::string_view s);
    bool readQuoted(size_t& pos, size_t end, Range& out);
    Line parseLine(size_t start, size_t end);
    const Line* find(const std::string& key, const std::string& name) const;
    void buildIndex() const;

    std::string text_;               // the bytes read, as UTF-8 without a byte-order mark
    std::string added_;              // lines and names set since, and texts that had escapes
    std::vector<Section> sections_;  // the first holds lines before any key
    // The lines read, section by section in file order, then those set since (each at the
    // end of its section).
    std::vector<Line> lines_;
    size_t linesRead_ = 0;
    mutable std::vector<Slot> index_;
    mutable bool indexed_ = false;
    Form form_ = OwnForm;
};

}  // namespace platform
