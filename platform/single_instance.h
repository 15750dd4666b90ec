#pragma once
// Only one copy of the game runs at a time: lock files held with flock for the life of the
// process. The lock goes with the process, so a crashed game never blocks the next start.
namespace platform {
// One copy a login: a lock in $XDG_RUNTIME_DIR (else the temp folder). False when another
// running copy holds it. A lock file that cannot be made at all does not stop the game.
bool acquireSingleInstanceLock(const char* name);
// One game a data folder, whatever its login or runtime folder: a lock beside the ranking
// table's file (registry.reg.lock), taken before the table is read. Makes the data folder
// when it is missing. False when another running copy holds it; a folder where no lock can
// be made does not stop the game (nothing can be saved there either).
bool acquireDataFolderLock();
}  // namespace platform
