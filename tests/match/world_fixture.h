#pragma once
// A match world as the match scene builds it: a booted headless game, a fresh canvas, the
// item, the effect list and the four painters wired to each other.
#include <memory>
#include <string>
#include <vector>

#include "match/canvas.h"
#include "match/effect_list.h"
#include "match/magic_item.h"
#include "match/painter.h"
#include "match/sound_events.h"
#include "menus/match_settings.h"
#include "tests/support/test_game.h"

struct World {
    TestGame game;
    // The match's random numbers and the sounds its parts ask for.
    RandomSource random;
    SoundEvents events;
    Canvas canvas;
    MagicItem item;
    EffectList effects;
    std::unique_ptr<Painter> owned[4];
    Painter* painters[4];

    explicit World(unsigned seed = 1, int kind = COMPUTER);
    Painter& p(int i) { return *painters[i]; }
    // Top-left and heading, the collision mask following as a step would put it.
    void place(int i, int x, int y, int heading);
    // The item of that type with its top-left at (x, y).
    void putItem(int type, int x, int y);
    // What was asked to be heard since the last call, in order.
    std::vector<int> sounds();
    int countSound(int id);
    // Pixels of `index` on the canvas inside [x0, x1) x [y0, y1).
    int countOnCanvas(int index, int x0, int y0, int x1, int y1);
    // Pixels of `index` outside the canvas's clip rectangle (5, 5)-(634, 442).
    int countOutsideClip(int index);
};

// A blank 8-bit surface to draw onto.
std::unique_ptr<Surface> blankTarget(int w = 640, int h = 480, int index = 0);
int countDifferent(const Surface& a, const Surface& b);
