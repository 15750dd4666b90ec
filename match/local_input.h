#pragma once
// The one place where the keyboard and the pads reach a match in local play: what this
// frame's players did, as the record the match's frame takes. It reads only what the match
// listens to in its phase (the turn keys and Escape while the painters run, the typing
// while a name is entered), exactly when the match read them itself.
#include "config/game_config.h"
#include "match/frame_input.h"

class Input;
class MatchScene;

FrameInput readLocalInput(const MatchScene& scene, const GameConfig& config, Input& input);
