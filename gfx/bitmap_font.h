#pragma once
// Text from the glyph strip 106: A-Z, 0-9, "-", "." (lower case draws as capitals; any
// other character leaves an empty place one glyph wide).
#include <memory>

#include "gfx/sprite.h"

class BitmapFont {
public:
    BitmapFont();
    virtual ~BitmapFont();
    void setTarget(Surface* surface) { target = surface; }
    // Returns the x just right of the text.
    int drawText(int x, int y, const char* text);

private:
    std::unique_ptr<Sprite> glyphs;
    Surface* target = nullptr;
};
