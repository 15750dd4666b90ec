/*
 * Names, saves, prunes and reloads replay files, with the folder itself as the only record of what
 * exists. A save builds a name, publishes the bytes under it, then lists the folder and deletes
 * what the keeping rule selects. That rule sees only names that parseReplayName accepts, so the
 * builder and the parser must change together, or new files would escape pruning. Loading is
 * separate: it reads the file with a size limit and hands the bytes to the decoder.
 */
#include "match/replay_store.h"

#include <algorithm>
#include <cstdio>

#include "match/simulation_version.h"
#include "platform/file_store.h"
#include "platform/os.h"
#include "platform/registry_file.h"

namespace {

const char* const Extension = ".replay";
const char* const KeptMark = "-kept";
// Two matches ending in the same millisecond do not happen; a hundred means the folder is
// in a state no new name will cure.
const int MaxAttempts = 100;

// The length test comes first so the loop cannot index past the end. A count of zero gives true,
// so a caller that needs at least one digit must check that itself.
bool digits(const std::string& s, std::size_t from, std::size_t count) {
    if (from + count > s.size()) return false;
    for (std::size_t i = from; i < from + count; ++i)
        if (s[i] < '0' || s[i] > '9') return false;
    return true;
}

bool endsWith(const std::string& s, const std::string& tail) {
    // The size comparison guards the subtraction, which would wrap round for a string shorter than
    // the tail.
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

}  // namespace

std::string replayFolder() {
    const std::string data = platform::registryDirectory();
    return data.empty() ? data : data + "/replays";
}

std::string replayFileName(const std::tm& when, int milliseconds, const std::string& mode,
                           bool kept, int attempt) {
    char stamp[32];
    // tm_year counts from 1900 and tm_mon from 0, so 127 and 0 print as 202701. The fixed field
    // widths give 19 characters, the length parseReplayName expects.
    std::snprintf(stamp, sizeof stamp, "%04d%02d%02d-%02d%02d%02d-%03d",
                  (when.tm_year + 1900) % 10000, (when.tm_mon + 1) % 100, when.tm_mday % 100,
                  when.tm_hour % 100, when.tm_min % 100, when.tm_sec % 100, milliseconds % 1000);
    std::string name = std::string(stamp) + "-" + mode;
    if (kept) name += KeptMark;
    // The first attempt carries no number, so the smallest suffix written is -2.
    if (attempt > 1) name += "-" + std::to_string(attempt);
    return name + Extension;
}

bool parseReplayName(const std::string& name, ReplayName& out) {
    out = ReplayName();
    // YYYYMMDD-HHMMSS-mmm-
    if (!digits(name, 0, 8) || name.size() < 20 || name[8] != '-' || !digits(name, 9, 6) ||
        name[15] != '-' || !digits(name, 16, 3) || name[19] != '-' || !endsWith(name, Extension))
        return false;
    out.stamp = name.substr(0, 19);
    // The dash at index 19 cannot belong to the extension, so the extension starts at 20 or later
    // and this length cannot wrap.
    std::string rest = name.substr(20, name.size() - 20 - std::string(Extension).size());
    // A trailing -N (2 to MaxAttempts) is the attempt.
    const std::size_t dash = rest.rfind('-');
    // "battle-2" splits here, while "ranking-kept" does not because its tail is not digits. The
    // last test rejects an empty tail, which digits() lets through, and the limit of three keeps
    // stoi in range.
    if (dash != std::string::npos && digits(rest, dash + 1, rest.size() - dash - 1) &&
        rest.size() - dash - 1 <= 3 && rest.size() > dash + 1) {
        out.attempt = std::stoi(rest.substr(dash + 1));
        if (out.attempt < 2) return false;
        rest.resize(dash);
    }
    // The mark stands before the attempt number, so it can be found only once the number is gone:
    // "ranking-kept-2" becomes "ranking-kept", then "ranking".
    if (endsWith(rest, KeptMark)) {
        out.kept = true;
        rest.resize(rest.size() - std::string(KeptMark).size());
    }
    // A new mode has to be added here too, or its files would be saved but never pruned.
    if (rest != "battle" && rest != "team" && rest != "ranking") return false;
    out.mode = rest;
    return true;
}

std::vector<std::string> replaysToRemove(const std::vector<std::string>& names,
                                         const std::string& justWritten, int keep) {
    struct Entry {
        ReplayName parsed;
        std::string name;
    };
    std::vector<Entry> ours;
    for (const std::string& n : names) {
        Entry e;
        if (parseReplayName(n, e.parsed)) {
            e.name = n;
            ours.push_back(e);
        }
    }
    // Newest first: by the moment, then the attempt.
    std::sort(ours.begin(), ours.end(), [](const Entry& a, const Entry& b) {
        // The stamps are fixed-width digits, so comparing them as text orders them by time.
        if (a.parsed.stamp != b.parsed.stamp) return a.parsed.stamp > b.parsed.stamp;
        // Compared as numbers, because as text "10" would come before "2".
        if (a.parsed.attempt != b.parsed.attempt) return a.parsed.attempt > b.parsed.attempt;
        return a.name > b.name;
    });
    std::vector<std::string> out;
    for (std::size_t i = 0; i < ours.size(); ++i) {
        const Entry& e = ours[i];
        // Marked files use up places among the newest: with keep 50 and ten marked files in the
        // first 50, forty unmarked ones stay.
        if (int(i) < keep || e.parsed.kept || e.name == justWritten) continue;
        out.push_back(e.name);
    }
    return out;
}

ReplaySaveResult saveReplay(const std::string& folder, const std::string& bytes,
                            const std::string& mode, bool kept) {
    ReplaySaveResult result;
    if (folder.empty()) {
        result.error = "no data folder";
        return result;
    }
    if (bytes.empty()) {
        result.error = "nothing recorded";
        return result;
    }
    if (!platform::makeFolders(folder, result.error)) return result;
    int milliseconds = 0;
    // The time is read once, so every attempt shares one stamp and differs only in its suffix.
    const std::tm when = platform::utcTimeNow(milliseconds);
    std::string name;
    for (int attempt = 1; attempt <= MaxAttempts && !result.saved; ++attempt) {
        name = replayFileName(when, milliseconds, mode, kept, attempt);
        const std::string path = folder + "/" + name;
        bool existed = false;
        std::string error;
        if (platform::publishNewFile(path, bytes, existed, error)) {
            result.saved = true;
            result.path = path;
            result.error.clear();
        } else {
            result.error = path + ": " + error;
            // Only a taken name is worth another attempt; any other failure ends the save with its
            // error.
            if (!existed) return result;
        }
    }
    if (!result.saved) return result;
    std::vector<std::string> names;
    std::string ignored;
    // The replay is already written, so a failed listing skips the pruning and still reports
    // success.
    if (!platform::listFiles(folder, names, ignored)) return result;
    for (const std::string& old : replaysToRemove(names, name))
        platform::removeFile(folder + "/" + old, ignored);
    return result;
}

bool loadReplayFile(const std::string& path, Replay& out, std::string& message) {
    std::string bytes, error;
    switch (platform::readSmallFile(path, MaxReplayFileSize, bytes, error)) {
        case platform::ReadStatus::Ok: break;
        case platform::ReadStatus::Missing: message = path + ": no such file"; return false;
        case platform::ReadStatus::Failed:
            message = path + ": cannot be read: " + error;
            return false;
    }
    ReplayRefusal refusal;
    // The decoder is given this build's SimulationVersion, and its refusal text becomes the
    // message after the path.
    if (decodeReplay(bytes, out, refusal, SimulationVersion)) return true;
    message = path + ": " + refusal.message;
    return false;
}
