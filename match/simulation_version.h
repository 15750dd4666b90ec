#pragma once
// Which match computations this build plays: raise it with every change to what a match
// computes from its start and its inputs (movement, paint, items, effects, the clock, the
// random draws, the state hash). A replay recorded under another number would play another
// match, so it is refused instead of shown wrong.
#include <cstdint>

constexpr uint32_t SimulationVersion = 1;
