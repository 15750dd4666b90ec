/*
 * Builds pieces of JSON by plain string appending, keeping no state between calls.
 */
#include "scene/trace_fields.h"

#include <cstdio>

std::string jsonQuote(const std::string& text) {
    std::string out = "\"";
    // Unsigned, so that byte C3 prints as 00c3 rather than sign-extended to ffffffc3; each byte of
    // a UTF-8 character gets its own escape.
    for (unsigned char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20 || c >= 0x7F) {
            // An escape takes six characters and the terminating null, 7 bytes.
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", c);
            out += buf;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

std::string menuTraceFields(int phase, unsigned counter, int cursor) {
    return ",\"menu\":{\"phase\":" + std::to_string(phase) +
           ",\"counter\":" + std::to_string(counter) + ",\"cursor\":" + std::to_string(cursor) +
           "}";
}
