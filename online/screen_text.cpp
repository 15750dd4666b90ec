/*
 * Fits text to the game's font and centres it, counting 11 pixels for each character. MessagePlate
 * cleans its own text; drawCentredText draws what it is given, on whatever target the caller has
 * set on the font.
 */
#include "online/screen_text.h"

#include "gfx/bitmap_font.h"
#include "gfx/sprite.h"

namespace {
const int ScreenWidth = 640;
const int GlyphWidth = 11;
// 640 / 11 gives 58, less 2 is 56 glyphs: 616 pixels, with 12 free on each side.
const size_t MostGlyphs = ScreenWidth / GlyphWidth - 2;
}  // namespace

std::string screenText(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        const bool shown = (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.';
        // One character out for each byte in, so a two-byte UTF-8 letter leaves two blanks.
        out += shown ? c : ' ';
    }
    if (out.size() > MostGlyphs) out.resize(MostGlyphs);
    return out;
}

void drawCentredText(BitmapFont& font, int y, const std::string& text) {
    const int width = static_cast<int>(text.size()) * GlyphWidth;
    font.drawText((ScreenWidth - width) / 2, y, text.c_str());
}

MessagePlate::MessagePlate()
    : left(std::make_unique<Sprite>(bitmaps::NameFieldLeft)),
      middle(std::make_unique<Sprite>(bitmaps::NameFieldMiddle)),
      right(std::make_unique<Sprite>(bitmaps::NameFieldRight)),
      font(std::make_unique<BitmapFont>()) {
    for (Sprite* s : {left.get(), middle.get(), right.get()}) s->setTransparent(0);
}

// Defined here because the header only declares Sprite and BitmapFont, and unique_ptr needs the
// whole type to delete them.
MessagePlate::~MessagePlate() = default;

void MessagePlate::draw(platform::Surface* target, int y, const std::string& text) {
    const std::string shown = screenText(text);
    if (shown.empty()) return;
    const int glyphs = static_cast<int>(shown.size());
    // The text centred as every line of the screens is; the plate half a glyph wider on
    // each side.
    const int textX = (ScreenWidth - glyphs * GlyphWidth) / 2;
    int x = textX - middle->getWidth() / 2 - left->getWidth();
    left->drawAt(x, y, target);
    x += left->getWidth();
    // One piece more than there are glyphs, begun half a piece early, so the plate reaches past
    // the text at both ends.
    for (int i = 0; i < glyphs + 1; ++i, x += middle->getWidth()) middle->drawAt(x, y, target);
    right->drawAt(x, y, target);
    font->setTarget(target);
    font->drawText(textX, y + 4, shown.c_str());
}
