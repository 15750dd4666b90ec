#pragma once
// The match scene as a rollback session drives it: frames run from their input alone,
// shown frames drawn as in local play, their sounds kept for the caller to play.
#include <vector>

#include "net/rollback_session.h"

class MatchScene;

namespace net {

class MatchTarget : public RollbackTarget {
public:
    explicit MatchTarget(MatchScene& scene) : scene_(scene) {}
    void runFrame(const FrameInput& input, bool shown) override;
    void saveState(MatchSnapshot& snapshot) const override;
    bool restoreState(const MatchSnapshot& snapshot) override;
    uint64_t stateHash() const override;
    void giveToComputer(int seat) override;
    void giveToPlayer(int seat) override;

    // The sounds of the frames shown since the last call, in order. A frame played again
    // to catch up adds none: what is heard is each frame as it was first run.
    std::vector<int> takeShownSounds();
    MatchScene& scene() { return scene_; }

private:
    MatchScene& scene_;
    std::vector<int> sounds_;
};

}  // namespace net
