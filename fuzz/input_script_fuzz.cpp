// daubrix-headless's input-script reader on arbitrary bytes: it reads or says why, and what
// it reads comes in delivery order with values inside their ranges.
#include <stdint.h>
#include <stdlib.h>

#include <string>
#include <string_view>

#include "platform/headless/input_script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    platform::InputScript script;
    std::string error;
    if (!script.parse(text, error)) {
        if (error.empty()) abort();
        return 0;
    }
    uint32_t frame = 0;
    for (const platform::ScriptEvent& e : script.events()) {
        if (e.frame < frame) abort();
        frame = e.frame;
        if (e.pad < 1 || e.pad > 8) abort();
    }
    // The first word as a key name answers a code or -1, nothing else.
    const std::string_view all(text);
    const std::string_view word = all.substr(0, all.find_first_of(" \n"));
    if (platform::scriptKeyCode(word) < -1) abort();
    return 0;
}
