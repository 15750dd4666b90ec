// The MIDI length reader on arbitrary bytes, copied into a block of exactly their size so
// the address sanitizer sees every read past the end. Whatever the header and the track
// lengths claim, it answers a length or 0.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/sdl/midi_length.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<uint8_t> bytes(data, data + size);
    volatile uint32_t ms = platform::midiLengthMs(bytes.data(), bytes.size());
    (void)ms;
    return 0;
}
