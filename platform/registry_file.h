#pragma once
// The registry of the Linux game: one text file, registry.reg, in the exported-registry form
//
//   Windows Registry Editor Version 5.00
//
//   [HKEY_LOCAL_MACHINE\Software\Kovrin\Daubrix]
//   "Rank001"="..."
//
// String values are read and written; every other line (other keys, dword: values,
// comments) is kept as it was, so saving never drops what the game does not own.
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace platform {

// The folder that holds registry.reg: the one set here (daubrix-headless --data-dir), else
// $XDG_DATA_HOME/daubrix, else $HOME/.local/share/daubrix; empty when there is none.
void setRegistryDirectory(const std::string& dir);  // empty = the default
std::string registryDirectory();
std::string registryFilePath();  // registryDirectory() + "/registry.reg", or empty

class RegistryFile {
  public:
    // Reading stops here; a bigger file is treated as not a registry file.
    static constexpr std::size_t kMaxFileSize = 1 << 20;

    RegistryFile();
    ~RegistryFile();

    // A missing file is an empty registry (true). A file that exists but cannot be read is
    // false. A file in another form (wrong header, too big) reads as empty (true) and is
    // replaced by the next save.
    bool load(const std::string& path);
    // The same from bytes in memory; false for text that is not in the form.
    bool parse(const std::string& bytes);
    std::string toText() const;  // LF line ends
    // Safe replacement: a temporary file beside it, flushed and synced, renamed over the
    // old one. Creates the missing folders (mode 0700). False when nothing was saved; the
    // old file is then untouched.
    bool save(const std::string& path) const;

    enum ValueState { Missing, NotString, String };
    // Key names like "HKEY_LOCAL_MACHINE\Software\Kovrin\Daubrix"; key and value names
    // compare without regard to ASCII case, and the last of repeated entries counts.
    ValueState value(const std::string& key, const std::string& name, std::string& out) const;
    // Sets a string value, adding the key when missing; false when the text cannot be stored
    // (line breaks or NUL in it or in the names).
    bool setValue(const std::string& key, const std::string& name, const std::string& text);

  private:
    struct Section;
    std::vector<std::unique_ptr<Section>> sections_;  // the first holds lines before any key
};

}  // namespace platform
