#include "base/printable_text.h"

#include <cstdint>
#include <cstring>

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

const char kDigits[] = "0123456789ABCDEF";  // an escape's hex digits

// Whether any of the 8 bytes at p may need an escape: a control (below 0x20), 0x7F, 0xC2 or
// 0xEF. A word at a time, so plain text costs a few tests per 8 bytes.
bool carefulWord(const char* p) {
    uint64_t x;
    std::memcpy(&x, p, 8);
    const uint64_t ones = 0x0101010101010101ull, highs = 0x8080808080808080ull;
    auto hasZero = [&](uint64_t v) { return ((v - ones) & ~v & highs) != 0; };
    return ((x - ones * 0x20) & ~x & highs) != 0 || hasZero(x ^ (ones * 0x7F)) ||
           hasZero(x ^ (ones * 0xC2)) || hasZero(x ^ (ones * 0xEF));
}

}  // namespace

std::string printableText(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    appendPrintableText(out, text);
    return out;
}

void appendPrintableText(std::string& out, std::string_view text) {
    size_t plain = 0;  // the start of the bytes not yet copied that need no escape
    for (size_t i = 0; i < text.size(); ++i) {
        if (i + 8 <= text.size() && !carefulWord(text.data() + i)) {
            i += 7;
            continue;
        }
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
            const char escape[] = {'\\', 'u', '0', '0', kDigits[next >> 4], kDigits[next & 15]};
            out.append(escape, sizeof escape);
            ++i;
        } else if (mark) {
            out += "\\uFEFF";
            i += 2;
        } else {
            const char escape[] = {'\\', 'x', kDigits[c >> 4], kDigits[c & 15]};
            out.append(escape, sizeof escape);
        }
        plain = i + 1;
    }
    out.append(text, plain, text.size() - plain);
}
