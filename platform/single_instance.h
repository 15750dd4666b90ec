#pragma once
// Only one copy of the game runs at a time: lock files held with flock for the life of the
// process. The lock goes with the process, so a crashed game never blocks the next start.
#include <string>

namespace platform {

// Where the one-copy-a-login lock of `name` lives: $XDG_RUNTIME_DIR when it is the user's
// own folder (absolute, owned by this user, written by no one else), else a folder of the
// user's own in the temporary folder ($TMPDIR or /tmp, "daubrix-UID", mode 0700, made when
// missing and used only when it is this user's alone), else the configuration folder. Never
// a name another user shares. Empty when there is no such folder.
std::string singleInstanceLockPath(const char* name);

// One copy a login: the lock at singleInstanceLockPath. False when another running copy
// holds it. A lock file that cannot be made at all does not stop the game: the data folder's
// lock still keeps two games off one table.
bool acquireSingleInstanceLock(const char* name);

enum class LockResult {
    Taken,   // this process holds the lock now (or there is no data folder to lock)
    Held,    // another running copy holds it
    Failed,  // no lock could be taken: `why` says what is wrong, and with which file
};

// One game a data folder, whatever its login or runtime folder: a lock beside the ranking
// table's file (registry.reg.lock), taken before the table is read. Makes the data folder
// when it is missing; a folder that cannot be made is Taken (nothing can be read or saved
// there), and so is one on a read-only file system (no game can save there). A lock file
// that is a symbolic link, not a regular file, or that cannot be opened
// is Failed: the game must not use the folder unlocked. A lock file this user may only
// read still locks (flock needs no write access).
LockResult takeDataFolderLock(std::string& why);
// The same, false unless Taken.
bool acquireDataFolderLock();

}  // namespace platform
