#pragma once
// Small files of the player's own (the settings file, screenshots), read and written so
// that a crash or a full disk never leaves half a file: a replacement is written beside
// the old file under a name of its own, flushed to disk and renamed over it. Failures come
// back as the system's own words ("No space left on device") for the player to read.
#include <cstddef>
#include <string>

namespace platform {

enum class ReadStatus { Ok, Missing, Failed };

// The whole file, when it is a regular file of at most maxSize bytes. Missing when it
// does not exist (nor a folder on its way).
ReadStatus readSmallFile(const std::string& path, std::size_t maxSize, std::string& bytes,
                         std::string& error);

// mkdir -p; the folders it makes get mode 0700 (the rule for a user's base folders).
bool makeFolders(const std::string& dir, std::string& error);

// Replaces the file with `bytes` atomically, making its folder when missing. A symbolic
// link is written through to its target (settings kept in a dotfiles folder stay there).
// The old file keeps its permissions; a new one gets 0644. On failure the old file is
// untouched and no temporary file is left.
bool replaceFile(const std::string& path, const std::string& bytes, std::string& error);

// Writes a new file, never over an existing one: false with `existed` set when the name is
// taken. A failed write removes what it began.
bool createNewFile(const std::string& path, const std::string& bytes, bool& existed,
                   std::string& error);

}  // namespace platform
