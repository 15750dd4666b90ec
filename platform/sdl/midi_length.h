#pragma once
// How long a standard MIDI file plays: from its start to the last track's end, through
// every tempo change. The sequencer ends a pass there, so a looped tune restarts on its
// own beat instead of after the synthesiser has rung out.
#include <cstddef>
#include <cstdint>

namespace platform {
// Milliseconds; 0 when the bytes are not a MIDI file that can be timed.
uint32_t midiLengthMs(const uint8_t* data, size_t size);
// The channels (bit n: channel n, 0 to 15) that play a note before any program change, so
// on the synthesiser's first preset; 0 when it is not a MIDI file that can be timed.
uint16_t midiChannelsOnFirstPreset(const uint8_t* data, size_t size);
}  // namespace platform
