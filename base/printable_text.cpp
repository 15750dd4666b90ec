#include "base/printable_text.h"

#include <cstdio>

namespace {

// The bytes that may need an escape: the controls, and the first bytes of the UTF-8 forms
// of the C1 controls and of the byte-order mark. Every other byte is copied as it is.
struct Careful {
    bool byte[256] = {};
    Careful() {
        for (int c = 0; c < 0x20; ++c) byte[c] = true;
        byte[0x7F] = byte[0xC2] = byte[0xEF] = true;
    }
};
const Careful kCareful;

}  // namespace

std::string printableText(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    size_t plain = 0;  // the start of the bytes not yet copied that need no escape
    for (size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (!kCareful.byte[c]) continue;
        const unsigned char next =
            i + 1 < text.size() ? static_cast<unsigned char>(text[i + 1]) : 0;
        const bool c1 = c == 0xC2 && next >= 0x80 && next <= 0x9F;
        const bool mark = c == 0xEF && next == 0xBB && i + 2 < text.size() &&
                          static_cast<unsigned char>(text[i + 2]) == 0xBF;
        if ((c == 0xC2 && !c1) || (c == 0xEF && !mark)) continue;
        out.append(text, plain, i - plain);
        if (c == '\r') {
            out += "\\r";
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c == '\0') {
            out += "\\0";
        } else if (c1) {
            // The C1 controls, as UTF-8: some terminals act on them too.
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\u%04X", next);
            out += hex;
            ++i;
        } else if (mark) {
            out += "\\uFEFF";
            i += 2;
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            out += hex;
        }
        plain = i + 1;
    }
    out.append(text, plain, text.size() - plain);
    return out;
}
