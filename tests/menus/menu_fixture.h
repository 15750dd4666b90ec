#pragma once
// Helpers for driving the menu scenes of a headless game: start a scene directly, run its
// opening wipe, stand-in pictures whose pixels say which sprite and frame drew them.
#include <cstdint>
#include <vector>

#include "app/game_app.h"
#include "gfx/display.h"
#include "tests/support/fixture_resources.h"
#include "tests/support/test_game.h"

// Index used as the colour key of every stand-in picture.
constexpr uint8_t StandInKey = 1;

// A strip of `frames` frames, each w x h, frame f filled with colours[f] except the
// picture's top-left pixel, which is the key.
inline void addStandIn(FixtureResources& fx, int id, int w, int h,
                       const std::vector<uint8_t>& colours) {
    const int frames = static_cast<int>(colours.size());
    std::vector<uint8_t> pixels(static_cast<size_t>(w) * h * frames);
    for (int f = 0; f < frames; ++f)
        for (int i = 0; i < w * h; ++i) pixels[static_cast<size_t>(f) * w * h + i] = colours[f];
    pixels[0] = StandInKey;
    fx.addBitmap(id, w, h * frames, pixels);
}

inline uint8_t pixelAt(TestGame& game, int x, int y) {
    Surface* back = game.backBuffer();
    return back->pixels()[y * back->pitch() + x];
}

// Stores the scene's starting id, lets GameApp create it and runs its 21-frame opening
// wipe: the next frame reads input.
inline void openScene(TestGame& game, int startId) {
    game.app().setSceneId(startId);
    game.frame();
    game.frames(21);
    game.sounds();
}

// Presses the keys together for one frame and releases them before the next.
inline void hit(TestGame& game, const std::vector<int>& keys) {
    for (int k : keys) game.press(k);
    game.frame();
    for (int k : keys) game.release(k);
}

// A hit and one frame with the keys up, so that the next chord is a fresh press.
inline void chord(TestGame& game, const std::vector<int>& keys) {
    hit(game, keys);
    game.frame();
}
