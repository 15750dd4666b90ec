#pragma once
// Where the replays of finished matches are kept: the replays/ folder beside the ranking
// file (in the game's data folder). Each match's file is named by the moment it ended, in
// UTC, so that the names sort by time:
//
//   20270102-151130-123-battle.replay      a single battle
//   20270102-151130-123-team.replay        a team battle
//   20270102-151130-123-ranking.replay     a ranking round
//   20270102-151130-123-ranking-kept.replay  one whose score entered the ranking table
//
// (with -2, -3, ... before .replay in the rare case the name is taken). The newest
// KeptReplays files are kept; of the older ones, those marked -kept stay and the rest are
// removed. The mark is in the name, so nothing else has to agree with the folder: a file
// deleted by hand is simply gone, a file renamed to end in -kept.replay is kept for good,
// and a file whose name is not of this form (a copy the player made) is never touched.
#include <ctime>
#include <string>
#include <vector>

#include "match/replay_file.h"

constexpr int KeptReplays = 50;

// The folder: replays/ in the data folder; empty when there is no data folder.
std::string replayFolder();

struct ReplayName {
    std::string stamp;  // YYYYMMDD-HHMMSS-mmm
    std::string mode;   // battle, team or ranking
    bool kept = false;
    int attempt = 1;
};

// The file name for a match that ended at `when` (UTC) and `milliseconds`; attempt > 1
// when the earlier names were taken.
std::string replayFileName(const std::tm& when, int milliseconds, const std::string& mode,
                           bool kept, int attempt);
// False for a name the game did not give.
bool parseReplayName(const std::string& name, ReplayName& out);

// Of the file names in the folder, those to remove so that the newest KeptReplays and every
// one marked kept remain; `justWritten` is never among them (the clock may have gone back).
std::vector<std::string> replaysToRemove(const std::vector<std::string>& names,
                                         const std::string& justWritten, int keep = KeptReplays);

struct ReplaySaveResult {
    bool saved = false;
    std::string path;   // the file written
    std::string error;  // why not, when not
};

// Writes a finished match's replay into `folder` (made when missing) under a new name, then
// removes what the keeping rule says. A removal that fails is left for the next time.
ReplaySaveResult saveReplay(const std::string& folder, const std::string& bytes,
                            const std::string& mode, bool kept);

// The largest replay file read: far more than a day of play.
constexpr std::size_t MaxReplayFileSize = 64u << 20;

// Reads and checks a replay file: false with `message` saying what is wrong with it, the
// file named ("/tmp/x.replay: cut short: 812 of its 4096 bytes").
bool loadReplayFile(const std::string& path, Replay& out, std::string& message);
