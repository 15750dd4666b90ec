#pragma once
// Only one copy of the game runs at a time: a lock file held with flock for the life of
// the process, in $XDG_RUNTIME_DIR (else the temp folder). The lock goes with the process,
// so a crashed game never blocks the next start.
namespace platform {
// False when another running copy holds the lock. A lock file that cannot be made at all
// does not stop the game.
bool acquireSingleInstanceLock(const char* name);
}  // namespace platform
