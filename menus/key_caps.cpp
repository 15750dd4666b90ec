#include "menus/key_caps.h"

#include "config/key_names.h"
#include "gfx/bitmap_font.h"
#include "platform/key_codes.h"

namespace {
// A frame of the art holds two caps side by side: of its 63 columns the left one has 0 to
// 31, the right one 32 to 62.
int capLeft(const Sprite& art, int side) { return side ? (art.getWidth() + 1) / 2 : 0; }
// The face inside a cap that its label may cover, and a column of plain face beside it
// whose colours (one per row: the face is shaded top to bottom) clear it.
const int LabelLeft = 5, LabelRight = 27, LabelTop = 5, LabelBottom = 26;
const int FaceColumn = 4;
const int GlyphWidth = 11;
const int TextTop = 6;

std::string upper(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return s;
}
}  // namespace

bool artCapOf(int code, int& frame, int& side) {
    using namespace platform::key;
    struct Place {
        int code, frame, side;
    };
    static const Place places[] = {{Left, 0, 0},    {Right, 0, 1}, {Z, 1, 0},       {X, 1, 1},
                                   {N, 2, 0},       {M, 2, 1},     {Numpad4, 3, 0}, {Digit4, 3, 0},
                                   {Numpad6, 3, 1}, {Digit6, 3, 1}};
    for (const Place& p : places) {
        if (p.code != code) continue;
        frame = p.frame;
        side = p.side;
        return true;
    }
    return false;
}

std::string keyCapLabel(int code) {
    const char* named = nameOfKeyCode(code);
    if (!named) return std::string();
    const std::string name = upper(named);
    if (name.size() <= 2) return name;
    const std::string keypad = "KEYPAD ";
    if (name.compare(0, keypad.size(), keypad) == 0) return "K" + name.substr(keypad.size(), 1);
    // F10 to F12: the number.
    if (name[0] == 'F' && name[1] >= '0' && name[1] <= '9') return name.substr(name.size() - 2);
    const size_t blank = name.find(' ');
    if (blank != std::string::npos && blank + 1 < name.size())
        return name.substr(0, 1) + name[blank + 1];
    return name.substr(0, 2);
}

int keyCapWidth(const Sprite& art, int side) {
    return side ? art.getWidth() / 2 : (art.getWidth() + 1) / 2;
}

void drawTurnKeyCaps(const Sprite& art, const TurnKeys& keys, int leftX, int rightX, int y,
                     BitmapFont& font, Surface* target) {
    const Surface* strip = art.getSurface();
    if (!strip || !target) return;
    for (int side = 0; side < 2; ++side) {
        const KeyList& list = side == 0 ? keys.left : keys.right;
        const int code = list.empty() ? 0 : list.front();
        int frame = 0, artSide = side;
        const bool shown = code != 0 && artCapOf(code, frame, artSide);
        // The art's cap for the key, or any cap of this side to write on.
        const int h = art.getHeight();
        const platform::Rect src{capLeft(art, artSide), frame * h,
                                 capLeft(art, artSide) + keyCapWidth(art, artSide),
                                 (frame + 1) * h};
        const int left = side == 0 ? leftX : rightX;
        const platform::Rect dst{left, y, left + src.width(), y + h};
        target->blit(dst, *strip, src, true);
        if (shown) continue;
        for (int row = LabelTop; row < LabelBottom; ++row) {
            const uint8_t face =
                strip->pixels()[(src.top + row) * strip->pitch() + src.left + FaceColumn];
            const platform::Rect line{left + LabelLeft, y + row, left + LabelRight, y + row + 1};
            target->fill(&line, face);
        }
        const std::string label = keyCapLabel(code);
        const int width = static_cast<int>(label.size()) * GlyphWidth;
        font.setTarget(target);
        font.drawText(left + 16 - (width + 1) / 2, y + TextTop, label.c_str());
    }
}
