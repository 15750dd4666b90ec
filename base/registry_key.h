#pragma once
// A registry key of the game. On Linux the registry is one file in the user's data folder
// (platform/registry_file.h); the key's values are read from it when the key is opened and
// written back when it is closed, if anything changed.
#include <memory>
#include <string>

#include "base/game_string.h"

namespace platform {
class RegistryFile;
}

// The game asks for the machine-wide root; the file is the user's own.
enum RegistryRoot { RegistryLocalMachine = 0 };

class RegistryKey {
public:
    RegistryKey();
    RegistryKey(const RegistryKey&) = delete;
    RegistryKey& operator=(const RegistryKey&) = delete;
    virtual ~RegistryKey();  // close

    // Opens the key, creating it (in memory) when missing; false when there is no usable
    // data folder, the file exists but cannot be read, or the root or path is not one
    // the file can hold.
    bool open(int root, const GameString& path);
    // The key as the file's bytes in `bytes` hold it, read as open reads the file; nothing
    // is ever saved from it (close only forgets it). For readers of bytes in memory.
    bool openBytes(const GameString& path, const std::string& bytes);
    bool writeString(const GameString& valueName, const GameString& text);
    // Reads a string value through a 256-byte buffer. A missing value, a value that is not a
    // string, or one that does not fit the buffer with its NUL is missing: false, out unchanged.
    bool readString(const GameString& valueName, GameString& out);
    // Whether the key holds a value of that name in any form, readable or not.
    bool hasValue(const GameString& valueName);
    // False when the file the key was read from came in another form than the one close
    // writes (UTF-16, REGEDIT4) or was no registry file at all: writing it would change or
    // drop bytes the key never read.
    bool fileInOwnForm() const;
    // Keeps the file's present bytes under a name of their own beside it before it is written
    // over; `aside` is that name (empty when there was no file).
    bool keepFileAside(std::string& aside);
    // Saves the file when a value changed; false when that save failed.
    bool close();
    // Why the last open, keepFileAside or close failed: an errno value.
    int error() const { return error_; }

private:
    std::unique_ptr<platform::RegistryFile> takeSpare();  // spare_, or a new file

    std::unique_ptr<platform::RegistryFile> file_;  // null when no key is open
    // The file of the key last closed, kept so the next open reuses its room.
    std::unique_ptr<platform::RegistryFile> spare_;
    std::string filePath_;  // the file the key was read from and is saved to
    std::string keyName_;
    bool changed_;
    int error_;
};
