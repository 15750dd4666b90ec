#pragma once
// The setup screen's key pictures: a player's two turn keys on the key-cap art. A key the
// art shows (the arrows, Z, X, N, M, 4 and 6) is drawn as the art has it; any other key is
// the art's cap with its label cleared and the key's name written on it in the game's
// font, shortened to what the cap holds.
#include <string>

#include "config/game_config.h"
#include "gfx/sprite.h"

class BitmapFont;

// What a cap says for a key: up to two characters ("Q", "F5", "RC" for Right Ctrl, "K7"
// for Keypad 7); empty for a key without a name.
std::string keyCapLabel(int code);

// Where the art (bitmaps 210 and 213, frames by painter, left key then right key) shows
// `code`: its frame and side (0 left, 1 right). False for a key the art does not show.
bool artCapOf(int code, int& frame, int& side);

// The width of one cap of the art: the left one (side 0) or the right one of a frame.
int keyCapWidth(const Sprite& art, int side);

// Draws the two caps of `keys` (the first key of each list) from the strip `art`, the left
// one's top-left corner at (leftX, y), the right one's at (rightX, y). A list without keys
// shows a blank cap.
void drawTurnKeyCaps(const Sprite& art, const TurnKeys& keys, int leftX, int rightX, int y,
                     BitmapFont& font, Surface* target);
