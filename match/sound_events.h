#pragma once
// The sounds a frame of the match asks for, in the order it asks: the match's own frame
// plays them once it has run, and a frame run again to catch up plays none.
#include <vector>

class SceneContext;

class SoundEvents {
public:
    void emit(int soundId) { ids_.push_back(soundId); }
    void clear() { ids_.clear(); }
    const std::vector<int>& ids() const { return ids_; }

private:
    std::vector<int> ids_;
};

// Into `events` when there is a list (the match's parts inside a match); a part used on
// its own, with no list, plays it through the game at once.
void emitSound(SoundEvents* events, SceneContext* app, int soundId);
