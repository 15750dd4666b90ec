#pragma once
// Small files of the player's own (the settings file, screenshots), read and written so
// that a crash or a full disk never leaves half a file: a replacement is written beside
// the old file under a name of its own, flushed to disk and renamed over it. Failures come
// back as the system's own words ("No space left on device") for the player to read.
#include <cstddef>
#include <string>
#include <vector>

namespace platform {

enum class ReadStatus { Ok, Missing, Failed };

// The whole file, when it is a regular file of at most maxSize bytes. Missing when it
// does not exist (nor a folder on its way).
ReadStatus readSmallFile(const std::string& path, std::size_t maxSize, std::string& bytes,
                         std::string& error);

// mkdir -p; the folders it makes get mode 0700 (the rule for a user's base folders). False
// with errno set as well.
bool makeFolders(const std::string& dir, std::string& error);

struct ReplaceOptions {
    unsigned newFileMode = 0644;  // a file that did not exist yet; an old one keeps its own
    // First remove what a save killed halfway left beside the file (NAME.tmp and
    // NAME.tmp-XXXXXX files, never a folder): only for a folder no other program writes in
    // at the same time. Never done through a symbolic link: the folder the link leads to is
    // not the one the caller vouches for.
    bool cleanStale = false;
};

// Replaces the file with `bytes` atomically, making its folder when missing: the bytes go
// to NAME.tmp-XXXXXX beside it, created exclusively (so nothing left at any other name can
// block the save or be written through), are flushed to disk and renamed over it, and the
// rename is flushed too. A symbolic link is written through to its target (a file kept in
// a dotfiles folder stays there); links that lead round in a circle fail with ELOOP. On
// failure the old file is untouched, no temporary file is left, and errno says why.
bool replaceFile(const std::string& path, const std::string& bytes, std::string& error,
                 const ReplaceOptions& options = ReplaceOptions());

// What a failed replaceFile of `path` with errno `error` comes down to, in words that name
// the real cause: `reason` ("/dev/null is not a regular file", "Permission denied: no new
// file can be made in /home/ann/notes") and `where`, the file the save was for and, through
// a symbolic link, the file the link leads to.
void explainSaveFailure(const std::string& path, int error, std::string& reason,
                        std::string& where);

// The folder's own entries (a rename in it, a new name) flushed to disk.
void syncFolder(const std::string& dir);
// Writes all the bytes to fd; false with errno set.
bool writeAll(int fd, const char* data, std::size_t size);

// Writes a new file, never over an existing one: false with `existed` set when the name is
// taken. A failed write removes what it began.
bool createNewFile(const std::string& path, const std::string& bytes, bool& existed,
                   std::string& error);

// Puts a new file in place whole or not at all, never over an existing one: the bytes go to
// a temporary file of their own beside it, are flushed to disk and then given the name.
// False with `existed` set when the name is taken; on any failure nothing is left behind.
bool publishNewFile(const std::string& path, const std::string& bytes, bool& existed,
                    std::string& error);

// The names of the regular files in a folder (not through symbolic links), in no order.
// False with `error` when the folder cannot be read.
bool listFiles(const std::string& dir, std::vector<std::string>& names, std::string& error);

// Removes a file (not a folder); false with `error` when it could not be.
bool removeFile(const std::string& path, std::string& error);

}  // namespace platform
