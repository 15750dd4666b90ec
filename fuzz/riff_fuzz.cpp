// The RIFF walk of the sound effects on arbitrary bytes: whatever it answers must lie
// inside the input. The bytes are copied into a block of exactly their size so the
// address sanitizer sees every read past the end.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "audio/sound_bank.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<uint8_t> bytes(data, data + size);
    const uint8_t* samples = nullptr;
    size_t count = 0;
    if (readWaveSamples(bytes.data(), bytes.size(), &samples, &count)) {
        if (samples < bytes.data() || count > bytes.size() ||
            samples + count > bytes.data() + bytes.size())
            std::abort();
        // Touch every byte it handed out, as the sound bank's copy does.
        volatile uint8_t sum = 0;
        for (size_t i = 0; i < count; ++i) sum = static_cast<uint8_t>(sum + samples[i]);
    }
    return 0;
}
