#pragma once
// The three MIDI tunes through the platform sequencer. Each operation returns 1 on success
// and 0 on failure; the game runs on silently without music.
#include "base/game_string.h"
#include "platform/platform.h"

namespace MusicPlayer {
int openAndPlay(platform::Sequencer& sequencer, const GameString& path);
int pause(platform::Sequencer& sequencer);
int resume(platform::Sequencer& sequencer);
int closeAll(platform::Sequencer& sequencer);
int restart(platform::Sequencer& sequencer);
}  // namespace MusicPlayer

// "Music01.mid" .. "Music03.mid" for tunes 1..3, else null.
const char* tuneFileName(int tune);
// Where a tune file is: beside the executable, else in ../share/daubrix/ beside it (the
// installed layout). Empty when neither exists or the path is too long.
GameString tunePath(const char* fileName);
