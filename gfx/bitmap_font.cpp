/*
 * Maps each character to a frame of one strip sprite, then moves and draws that same sprite for
 * each glyph; without a target surface nothing is drawn and x comes back unchanged.
 */
#include "gfx/bitmap_font.h"

#include <cstring>

namespace {

// The glyph frame of a character, or -1 for one the strip does not have.
int glyphFrame(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a';
    if (c >= '0' && c <= '9') return 26 + (c - '0');
    if (c == '-') return 36;
    if (c == '.') return 37;
    return -1;
}

}  // namespace

BitmapFont::BitmapFont() : glyphs(std::make_unique<Sprite>(bitmaps::FontGlyphs)) {}

BitmapFont::~BitmapFont() = default;

int BitmapFont::drawText(int x, int y, const char* text) {
    if (!target) return x;
    if (!text) return x;
    const int glyphWidth = glyphs->getWidth();
    const int length = static_cast<int>(std::strlen(text));
    for (int i = 0; i < length; ++i) {
        const int f = glyphFrame(text[i]);
        if (f < 0) continue;
        glyphs->setFrame(f);
        // The place comes from i, so skipped characters still count: "A B" at x 10 with glyphs 8
        // wide puts B at 26 and returns 34.
        glyphs->setPosition(x + i * glyphWidth, y);
        glyphs->draw(target);
    }
    return x + length * glyphWidth;
}
