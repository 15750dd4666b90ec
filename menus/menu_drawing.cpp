/*
 * Draws the moving paper, the arrows and the wipe from the caller's counters and sprites, keeping
 * no state of its own between frames.
 */
#include "menus/menu_drawing.h"

#include "gfx/wipes.h"
#include "menus/menu_phase.h"

void drawScrollingPaper(Sprite& paper, unsigned frameCounter, Surface* target) {
    const int h = paper.getHeight();
    if (h <= 0) return;
    // A height of 200 at frame 250 gives offset 50 and copies at -50, 150 and 350. The return
    // above keeps a zero height out of the modulo.
    const int offset = static_cast<int>(frameCounter % static_cast<unsigned>(h));
    for (int i = 0; i < 3; ++i) paper.drawAt(0, i * h - offset, target);
}

void drawMenuArrows(Sprite& left, Sprite& right, const Sprite& chosen, Surface* target) {
    left.centreAt(chosen.getX() - 12, chosen.getCentreY());
    right.centreAt(chosen.getX() + chosen.getWidth() + 11, chosen.getCentreY());
    left.draw(target);
    right.draw(target);
}

void drawMenuWipe(int phase, unsigned phaseCounter, Surface* target) {
    const int n = static_cast<int>(phaseCounter);
    if (phase == MenuFadingIn)
        blindsWipe(target, 100 - 5 * n);
    else if (phase == MenuFadingOut)
        blindsWipe(target, 5 * n);
}
