#pragma once
// Text of the online screens, in the game's own font (11 by 18 pixels a glyph: capitals,
// digits, "-" and ".").
#include <memory>
#include <string>

class BitmapFont;
class Sprite;
namespace platform {
class Surface;
}

// `text` as the font can show it: capitals, digits, "-", "." and spaces; anything else
// (a comma, a colon) becomes a space. At most a screen's width (58 glyphs).
std::string screenText(const std::string& text);

// `text` in one line, centred on the 640-pixel screen, its top at `y`.
void drawCentredText(BitmapFont& font, int y, const std::string& text);

// One line on the name field's plate, centred on the screen with its top at `y`: the room's
// message over a running match, readable on any canvas.
class MessagePlate {
public:
    MessagePlate();
    ~MessagePlate();
    void draw(platform::Surface* target, int y, const std::string& text);

private:
    std::unique_ptr<Sprite> left, middle, right;
    std::unique_ptr<BitmapFont> font;
};
