#pragma once
// Directions are 0..255 per full turn, counter-clockwise on screen: 0 right, 64 up,
// 128 left, 192 down; -1 means none. Sine and cosine come from tables built at start-up.
// Random numbers come from a RandomSource (gfx/random_source.h) that the game and each
// match own.

extern float sin256[256];
extern float cos256[256];

void buildDirectionTables();
float sinOf(int d);
float cosOf(int d);
int wrapDirection(int d);
int addDirection(int d, int delta);
int subDirection(int d, int delta);
int mirrorDirectionX(int d);
int mirrorDirectionY(int d);
int turnToward(int d, int target, int step);
int directionTo(int x1, int y1, int x2, int y2);
int directionToFrame32(int d);
double distanceBetween(int x1, int y1, int x2, int y2);
int roundToInt(double v);
