/*
 * Keeps no state of its own: cursor, phase and counters belong to the calling screen and are
 * passed in. A screen draws its wipe before advanceMenuPhase raises the count, so that a wipe runs
 * over the counts 0 to 20. startMenuClosing restarts the count for the closing wipe.
 */
#include "menus/menu_screen.h"

#include "scene/scene_context.h"
#include "gfx/wipes.h"
#include "input/input.h"
#include "menus/menu_phase.h"
#include "platform/key_codes.h"

namespace {
const int CursorSound = sounds::CursorTick;
}

int moveMenuCursor(SceneContext* app, int cursor, int lastEntry) {
    if (app->input().isKeyPressed(platform::key::Up) || app->input().isAnyPadDirectionEntered(8)) {
        app->playSound(CursorSound);
        return cursor == 0 ? lastEntry : cursor - 1;
    }
    if (app->input().isKeyPressed(platform::key::Down) ||
        app->input().isAnyPadDirectionEntered(24)) {
        app->playSound(CursorSound);
        return cursor == lastEntry ? 0 : cursor + 1;
    }
    return cursor;
}

bool advanceMenuPhase(int& phase, unsigned& phaseCounter) {
    phaseCounter += 1;
    if (phase == MenuFadingIn && phaseCounter > 20) {
        phaseCounter = 0;
        phase = MenuActive;
    }
    // The count is not reset here, so the answer stays true if the screen calls again.
    return phase == MenuFadingOut && phaseCounter > 20;
}

void startMenuClosing(Sprite& left, Sprite& right, int& phase, unsigned& phaseCounter) {
    left.setFrame(0);
    right.setFrame(0);
    phaseCounter = 0;
    phase = MenuFadingOut;
}

void drawScrollingPaper(Sprite& paper, unsigned frameCounter, Surface* target) {
    const int h = paper.getHeight();
    if (h <= 0) return;
    // The offset runs from 0 to h - 1: with h = 200, frame 250 puts the copies at -50, 150 and
    // 350.
    const int offset = static_cast<int>(frameCounter % static_cast<unsigned>(h));
    for (int i = 0; i < 3; ++i) paper.drawAt(0, i * h - offset, target);
}

void drawMenuArrows(Sprite& left, Sprite& right, const Sprite& chosen, Surface* target) {
    left.centreAt(chosen.getX() - 12, chosen.getCentreY());
    // Eleven here and twelve on the left give equal gaps, as x + width is already one column past
    // the entry.
    right.centreAt(chosen.getX() + chosen.getWidth() + 11, chosen.getCentreY());
    left.draw(target);
    right.draw(target);
}

void drawMenuWipe(int phase, unsigned phaseCounter, Surface* target) {
    const int n = static_cast<int>(phaseCounter);
    // Opening goes from 100 at count 0 down to 0 at count 20; closing goes the other way.
    if (phase == MenuFadingIn)
        blindsWipe(target, 100 - 5 * n);
    else if (phase == MenuFadingOut)
        blindsWipe(target, 5 * n);
}
