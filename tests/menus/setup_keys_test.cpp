// The setup screen's key pictures: the keys each player has, drawn on the key-cap art, one
// in each bottom corner of the portrait. Compared with pictures of the screen as it was when
// the art's own keys stood in the top-right corners (the pictures/ files: the back buffer's
// palette indices, gzipped), so that nothing else on the screen moved.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "gfx/sprite.h"
#include "menus/key_caps.h"
#include "menus/match_settings.h"
#include "menus/setup_scene.h"
#include "platform/key_codes.h"
#include "tests/menus/menu_fixture.h"

namespace {

using namespace platform::key;

const int ScreenW = 640, ScreenH = 480;
const int PortraitY = 13, PortraitSide = 120;
const int CapsW = 63, CapsH = 33;

using Picture = std::vector<uint8_t>;

std::string picturePath(const char* name) {
    return std::string(DAUBRIX_MENU_PICTURES) + "/" + name;
}

bool readPicture(const std::string& path, Picture& out) {
    gzFile f = gzopen(path.c_str(), "rb");
    if (!f) return false;
    out.assign(ScreenW * ScreenH, 0);
    const int n = gzread(f, out.data(), ScreenW * ScreenH);
    gzclose(f);
    return n == ScreenW * ScreenH;
}

void writePicture(const std::string& path, const Picture& p) {
    gzFile f = gzopen(path.c_str(), "wb9");
    ASSERT_TRUE(f);
    gzwrite(f, p.data(), ScreenW * ScreenH);
    gzclose(f);
}

Picture backBuffer(TestGame& game) {
    Surface* back = game.backBuffer();
    Picture p(ScreenW * ScreenH);
    for (int y = 0; y < ScreenH; ++y)
        for (int x = 0; x < ScreenW; ++x)
            p[y * ScreenW + x] = back->pixels()[y * back->pitch() + x];
    return p;
}

// How the two screens of the pictures are reached.
struct Screen {
    const char* picture;
    bool team;
    int kinds[4];
};
const Screen Screens[] = {
    {"setup_default.idx.gz", false, {HUMAN, COMPUTER, COMPUTER, COMPUTER}},
    {"setup_team.idx.gz", true, {DISABLED, HUMAN, COMPUTER, COMPUTER}},
};

int portraitX(const Screen& s, int j) {
    int x = 41 + 146 * j;
    if (s.team && j == 1) x -= 20;
    if (s.team && j == 2) x += 20;
    return x;
}

// The setup screen five frames after its opening wipe, with `config`'s keys, handed to
// `check` while the game (and so its palette, which the pictures are matched to) lives.
void shoot(const Screen& s, const GameConfig& config,
           const std::function<void(const Picture&)>& check) {
    TestGame game;
    game.app().config() = config;
    MatchSettings& m = game.app().settings();
    if (s.team) m.toggleBattleType();
    for (int j = 0; j < 4; ++j)
        while (m.playerKind(j) != s.kinds[j]) m.cyclePlayerKind(j);
    openScene(game, SceneSetupStart);
    game.frames(5);
    check(backBuffer(game));
}

bool inside(int x, int y, int left, int top, int w, int h) {
    return x >= left && x < left + w && y >= top && y < top + h;
}

// Run with DAUBRIX_WRITE_SETUP_PICTURES=1 to take the pictures anew (only ever from a
// screen that is known to be right).
TEST(SetupKeys, DefaultKeysMoveTheArtAndNothingElse) {
    for (const Screen& s : Screens)
        shoot(s, GameConfig(), [&s](const Picture& now) {
            if (std::getenv("DAUBRIX_WRITE_SETUP_PICTURES")) {
                writePicture(picturePath(s.picture), now);
                return;
            }
            Picture before;
            ASSERT_TRUE(readPicture(picturePath(s.picture), before)) << s.picture;
            Sprite human(bitmaps::SteeringKeys), other(bitmaps::SteeringKeysRed),
                portraits(bitmaps::Portraits), cross(bitmaps::RedCross);
            int moved = 0, uncovered = 0;
            for (int y = 0; y < ScreenH; ++y) {
                for (int x = 0; x < ScreenW; ++x) {
                    bool special = false;
                    for (int j = 0; j < 4 && !special; ++j) {
                        const int px = portraitX(s, j);
                        const int oldX = px + PortraitSide - CapsW - 2, oldY = PortraitY + 2;
                        // The left cap (columns 0 to 31 of the art) in the bottom-left corner,
                        // the right one (32 to 62) in the bottom-right corner.
                        const int newY = PortraitY + PortraitSide - CapsH - 2;
                        const int leftX = px + 2, rightX = px + PortraitSide - 31 - 2;
                        int artX = -1;
                        if (inside(x, y, leftX, newY, 32, CapsH)) artX = x - leftX;
                        if (inside(x, y, rightX, newY, 31, CapsH)) artX = 32 + x - rightX;
                        const bool inNew = artX >= 0;
                        if (!inNew && !inside(x, y, oldX, oldY, CapsW, CapsH)) continue;
                        special = true;
                        // From the bottom up: the portrait, the key art at its new place, the
                        // cross over a disabled painter.
                        const Surface& p = *portraits.getSurface();
                        uint8_t want =
                            p.pixels()[(j * PortraitSide + y - PortraitY) * p.pitch() + x - px];
                        bool art = false;
                        if (inNew) {
                            const Surface& strip =
                                *(s.kinds[j] == HUMAN ? human : other).getSurface();
                            const uint8_t a =
                                strip.pixels()[(j * CapsH + y - newY) * strip.pitch() + artX];
                            if (a != strip.colourKey()) want = a, art = true;
                        }
                        const int cx = x - (px + 10), cy = y - (PortraitY + 10);
                        if (s.kinds[j] == DISABLED && cx >= 0 && cx < 100 && cy >= 0 && cy < 100) {
                            const Surface& c = *cross.getSurface();
                            const uint8_t k = c.pixels()[cy * c.pitch() + cx];
                            if (k != c.colourKey()) want = k, art = false;
                        }
                        ASSERT_EQ(now[y * ScreenW + x], want)
                            << s.picture << " player " << j + 1 << " at " << x << "," << y;
                        if (art) ++moved;
                        if (!inNew) ++uncovered;
                    }
                    if (!special) {
                        ASSERT_EQ(now[y * ScreenW + x], before[y * ScreenW + x])
                            << s.picture << " at " << x << "," << y;
                    }
                }
            }
            EXPECT_GT(moved, 3 * 1500) << "the key art is drawn";
            EXPECT_GT(uncovered, 0);
        });
}

}  // namespace

namespace {

TEST(SetupKeys, LabelsFitTheCap) {
    struct Case {
        int code;
        const char* label;
    };
    const Case cases[] = {
        {Q, "Q"},        {Digit7, "7"},        {F5, "F5"},        {F10, "10"},
        {Numpad7, "K7"}, {RightControl, "RC"}, {LeftShift, "LS"}, {Space, "SP"},
        {Up, "UP"},      {Comma, "CO"},        {0, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(keyCapLabel(c.code), c.label) << c.code;
}

// Glyph pixels of `text` (the font's strip, 11 by 18 a glyph) found at (x, y) of the picture.
void expectText(const Picture& p, int x, int y, const std::string& text, const char* what) {
    Sprite glyphs(bitmaps::FontGlyphs);
    const Surface& g = *glyphs.getSurface();
    ASSERT_EQ(glyphs.getWidth(), 11);
    ASSERT_EQ(glyphs.getHeight(), 18);
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const int frame = c >= 'A' && c <= 'Z' ? c - 'A' : c >= '0' && c <= '9' ? 26 + c - '0' : -1;
        ASSERT_GE(frame, 0);
        int ink = 0;
        for (int gy = 0; gy < 18; ++gy)
            for (int gx = 0; gx < 11; ++gx) {
                const uint8_t v = g.pixels()[(frame * 18 + gy) * g.pitch() + gx];
                if (v == g.colourKey()) continue;
                ++ink;
                ASSERT_EQ(p[(y + gy) * ScreenW + x + static_cast<int>(i) * 11 + gx], v)
                    << what << " glyph " << c << " at " << gx << "," << gy;
            }
        EXPECT_GT(ink, 10) << what;
    }
}

// A cap of the art as it is, at (x, y) of the picture.
bool artCapAt(const Picture& p, int x, int y, int frame, int side, bool human) {
    Sprite art(human ? bitmaps::SteeringKeys : bitmaps::SteeringKeysRed);
    const Surface& s = *art.getSurface();
    const int left = side ? 32 : 0, width = side ? 31 : 32;
    for (int cy = 0; cy < CapsH; ++cy)
        for (int cx = 0; cx < width; ++cx) {
            const uint8_t v = s.pixels()[(frame * CapsH + cy) * s.pitch() + left + cx];
            if (v != s.colourKey() && p[(y + cy) * ScreenW + x + cx] != v) return false;
        }
    return true;
}

TEST(SetupKeys, EachPlayerSeesTheKeysTheyHave) {
    const int capY = PortraitY + PortraitSide - CapsH - 2;
    const Screen& single = Screens[0];
    struct Case {
        const char* what;
        int player;
        KeyList left, right;
        const char* leftLabel;  // null: the art's cap
        const char* rightLabel;
        int artFrame[2];  // the art's cap expected on each side when no label
    };
    const Case cases[] = {
        {"PLAYER 1 on Q and W", 0, {Q}, {W}, "Q", "W", {-1, -1}},
        {"PLAYER 2 on the arrows: the art's arrow caps",
         1,
         {Left},
         {Right},
         nullptr,
         nullptr,
         {0, 0}},
        {"PLAYER 3 on Keypad 1 and F5", 2, {Numpad1}, {F5}, "K1", "F5", {-1, -1}},
        {"PLAYER 4 on 6 and 4: the art's caps, swapped",
         3,
         {Digit6},
         {Digit4},
         nullptr,
         nullptr,
         {3, 3}},
        {"the first of several keys", 0, {A, Left}, {Right, D}, "A", nullptr, {-1, 0}},
    };
    for (const Case& c : cases) {
        GameConfig config;
        config.keys[c.player].left = c.left;
        config.keys[c.player].right = c.right;
        shoot(single, config, [&](const Picture& p) {
            const int px = portraitX(single, c.player);
            const int xs[2] = {px + 2, px + PortraitSide - 31 - 2};
            const char* labels[2] = {c.leftLabel, c.rightLabel};
            for (int side = 0; side < 2; ++side) {
                if (labels[side]) {
                    const std::string text = labels[side];
                    const int width = static_cast<int>(text.size()) * 11;
                    expectText(p, xs[side] + 16 - (width + 1) / 2, capY + 6, text, c.what);
                    // Nothing of the art's label is left on the cap.
                    EXPECT_FALSE(artCapAt(p, xs[side], capY, c.player, side, c.player == 0))
                        << c.what;
                } else {
                    // The art's cap for that key: the arrows are frame 0, 4 and 6 frame 3; a key
                    // that the art has on the other side comes from there.
                    const int artSide = (c.player == 3) ? 1 - side : side;
                    EXPECT_TRUE(
                        artCapAt(p, xs[side], capY, c.artFrame[side], artSide, c.player == 0))
                        << c.what << " side " << side;
                }
            }
        });
    }
}

}  // namespace
