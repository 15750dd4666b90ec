#pragma once
// Screen transitions that cover a surface with black (palette index 0) by a percentage.
#include "platform/surface.h"

// Closes from the top and bottom edges; at 100 it clears the whole surface.
bool bandWipe(platform::Surface* surface, int percent);
// Closes in 40-pixel cells, a centred stripe in each growing with the percentage.
bool blindsWipe(platform::Surface* surface, int percent);
