#pragma once
// What the menu screens (title, setup, results, ranking) do alike.
#include "gfx/sprite.h"

class SceneContext;

// Up (or the stick pushed up) chooses the entry above, Down the one below, wrapping from
// the first to the last and back; up wins when both come in one frame. Each move ticks.
int moveMenuCursor(SceneContext* app, int cursor, int lastEntry);

// The paper texture in three copies one above the other, moving up one pixel a frame and
// joining without a seam.
void drawScrollingPaper(Sprite& paper, unsigned frameCounter, Surface* target);
// The end of a menu frame: counts the phase's frames, opens the menu once the opening wipe
// has run, and answers true once the closing wipe has run (the screen then leaves).
bool advanceMenuPhase(int& phase, unsigned& phaseCounter);

// A choice made: the arrows stop on their first frame and the closing wipe begins.
void startMenuClosing(Sprite& left, Sprite& right, int& phase, unsigned& phaseCounter);

// The two blinking arrows either side of the chosen entry.
void drawMenuArrows(Sprite& left, Sprite& right, const Sprite& chosen, Surface* target);
// The blinds opening over the first 21 frames of the screen and closing over its last 21.
void drawMenuWipe(int phase, unsigned phaseCounter, Surface* target);
