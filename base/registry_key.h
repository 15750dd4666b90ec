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
    bool writeString(const GameString& valueName, const GameString& text);
    // Reads a string value through a 256-byte buffer. A missing value, a value that is not a
    // string, or one that does not fit the buffer with its NUL is missing: false, out unchanged.
    bool readString(const GameString& valueName, GameString& out);
    void close();  // saves the file when a value changed

  private:
    std::unique_ptr<platform::RegistryFile> file_;  // null when no key is open
    std::string filePath_;  // the file the key was read from and is saved to
    std::string keyName_;
    bool changed_;
};
