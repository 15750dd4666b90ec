/*
 * Passes a rollback session's calls on to the match scene and keeps the sounds of shown frames
 * until they are collected.
 */
#include "net/match_target.h"

#include "match/match_scene.h"
#include "match/painter.h"
#include "menus/match_settings.h"

namespace net {

void MatchTarget::runFrame(const FrameInput& input, bool shown) {
    if (!shown) {
        scene_.simulate(input);
        return;
    }
    scene_.simulateShown(input);
    // Appended rather than assigned, since several shown frames may run before takeShownSounds
    // empties the list.
    const std::vector<int>& ids = scene_.soundEvents().ids();
    sounds_.insert(sounds_.end(), ids.begin(), ids.end());
}

void MatchTarget::saveState(MatchSnapshot& snapshot) const { scene_.saveState(snapshot); }
bool MatchTarget::restoreState(const MatchSnapshot& snapshot) {
    return scene_.restoreState(snapshot);
}
uint64_t MatchTarget::stateHash() const { return scene_.stateHash(); }

void MatchTarget::giveToComputer(int seat) {
    // Only a HUMAN seat is changed, so a seat of another kind stays as it is.
    if (seat >= 0 && seat < 4 && scene_.painter(seat).kind() == HUMAN)
        scene_.painter(seat).setKind(COMPUTER);
}

void MatchTarget::giveToPlayer(int seat) {
    if (seat >= 0 && seat < 4 && scene_.painter(seat).kind() == COMPUTER)
        scene_.painter(seat).setKind(HUMAN);
}

std::vector<int> MatchTarget::takeShownSounds() {
    std::vector<int> out;
    out.swap(sounds_);
    return out;
}

}  // namespace net
