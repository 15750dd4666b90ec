/*
 * Turns held keys, sticks and typed characters into one input record. The play phase gives turn
 * bits for the human painters and the Leave command, an open name box gives characters, and in
 * other cases the record stays empty and the devices are not read.
 */
#include "match/local_input.h"

#include <vector>

#include "base/game_string.h"
#include "input/input.h"
#include "match/match_scene.h"
#include "match/name_entry.h"
#include "match/painter.h"
#include "menus/match_settings.h"

namespace {
bool anyHeld(Input& keys, const KeyList& codes) {
    for (int code : codes)
        if (keys.isKeyDown(code)) return true;
    return false;
}
}  // namespace

FrameInput readLocalInput(const MatchScene& scene, const GameConfig& config, Input& keys) {
    FrameInput input;
    if (scene.phase() == PhasePlay) {
        keys.pollInput();
        for (int i = 0; i < 4; ++i) {
            if (scene.painter(i).kind() != HUMAN) continue;
            // The player's keys (the settings file's). Neither key or both: PLAYER 1's stick
            // steers, and the pad of each of the others.
            const TurnKeys& turn = config.keys[i];
            bool left = anyHeld(keys, turn.left), right = anyHeld(keys, turn.right);
            if (left == right) {
                const int d = i == 0 ? keys.joyHorizontal(1) : keys.padHorizontal(i);
                // A reading of 16 steers left and 0 right; another value clears both bits, so the
                // brush goes straight on.
                left = d == 16;
                right = d == 0;
            }
            input.setTurn(i, left, right);
        }
        if (keys.isBackPressed()) input.commands |= FrameInput::Leave;
    } else if (scene.phase() == PhaseNameEntry && scene.nameEntry().isOpen()) {
        GameString typed;
        keys.readTypedChars(typed);
        const char* c = typed.text();
        // Stops at MaxTyped to stay inside the record's fixed array; further characters are left
        // out of this frame's record.
        for (unsigned i = 0; i < typed.length() && input.typedCount < FrameInput::MaxTyped; ++i)
            input.typed[input.typedCount++] = c[i];
    }
    return input;
}
