// The depth-sorted draw order and the name entry: its editing rules and its picture.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gfx/sprite.h"
#include "input/input.h"
#include "match/match_scene.h"
#include "match/name_entry.h"
#include "platform/key_codes.h"
#include "tests/flow/match_fixture.h"

namespace k = platform::key;

namespace {

struct DepthCase {
    const char* what;
    int bottom[5];    // y + frame height of painters 0..3 and the item
    int expected[5];  // indices in drawing order
};

TEST(DepthSort, OrdersByBottomEdge) {
    TestGame game;  // the pictures come from the embedded resources
    const DepthCase cases[] = {
        {"already in order", {10, 20, 30, 40, 50}, {0, 1, 2, 3, 4}},
        {"reversed", {50, 40, 30, 20, 10}, {4, 3, 2, 1, 0}},
        {"item among the painters", {332, 232, 132, 32, 194}, {3, 2, 4, 1, 0}},
        {"all level keep their order", {60, 60, 60, 60, 60}, {0, 1, 2, 3, 4}},
        // An exchange sort: the later of two level painters may end up first.
        {"level pair passed by a lower one", {50, 50, 20, 100, 200}, {2, 1, 0, 3, 4}},
    };
    std::unique_ptr<Sprite> owned[5];
    for (int i = 0; i < 4; ++i) owned[i] = std::make_unique<Sprite>(110, 1);  // a 32-pixel dot
    owned[4] = std::make_unique<Sprite>(158, 6);                              // the 44-pixel item
    for (const DepthCase& c : cases) {
        Sprite* list[5];
        for (int i = 0; i < 5; ++i) {
            owned[i]->setPosition(100, c.bottom[i] - owned[i]->getHeight());
            list[i] = owned[i].get();
        }
        sortByDepth(list, 5);
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(list[i], owned[c.expected[i]].get()) << c.what << " place " << i;
    }
}

// A name entry over a headless game's keyboard, opened as the match scene opens it.
class NameEntryTest : public ::testing::Test {
protected:
    void SetUp() override {
        entry = std::make_unique<NameEntry>(&game.app());
        entry->setTarget(game.backBuffer());
        entry->setPrompt("Enter Your Name  ");
        entry->setText(GameString(), 15);
        entry->layout();
    }
    // Each key goes down and up; the whole string arrives before the next step.
    void type(const std::vector<int>& keys) {
        for (int key : keys) {
            game.platform().keyDown(key);
            game.platform().keyUp(key);
        }
        game.deliverEvents();
    }
    void typeAndStep(const std::vector<int>& keys) {
        type(keys);
        entry->step();
    }
    std::string text() const { return entry->text().text(); }
    TestGame game;
    std::unique_ptr<NameEntry> entry;
};

TEST_F(NameEntryTest, LayoutCentresTheFrame) {
    EXPECT_EQ(entry->x(), 206);
    EXPECT_EQ(entry->y(), 202);
}

TEST_F(NameEntryTest, EditingRules) {
    struct Case {
        const char* what;
        std::vector<std::vector<int>> frames;  // the keys typed before each step
        std::string text;
        bool done;
    };
    const std::vector<int> eight = {k::A, k::B, k::C, k::D, k::E, k::F, k::G, k::H};
    const Case cases[] = {
        {"letters and digits",
         {{k::K, k::O, k::V, k::Digit1, k::Numpad2, k::Minus, k::Period}},
         "KOV12-.",
         false},
        {"sixteen letters keep fifteen", {eight, eight}, "ABCDEFGHABCDEFG", false},
        {"left arrow deletes", {{k::A, k::B, k::Left}}, "A", false},
        {"backspace on empty stays empty", {{k::A, k::Backspace, k::Backspace}}, "", false},
        {"a full field still deletes",
         {eight, eight, {k::Backspace, k::Z}},
         "ABCDEFGHABCDEFZ",
         false},
        {"two letters and Return in one frame", {{k::X, k::Y, k::Return}}, "XY", true},
        {"keys after Return are not the name's", {{k::X, k::Return, k::Y, k::Z}}, "X", true},
        {"keypad Enter ends too", {{k::Q, k::NumpadEnter}}, "Q", true},
        {"blanks stay for the caller", {{k::Space, k::A, k::Space}}, " A ", false},
        {"P is a letter here", {{k::P, k::P}}, "PP", false},
    };
    for (const Case& c : cases) {
        entry->setText(GameString(), 15);
        entry->open();
        EXPECT_EQ(game.app().hotkeysEnabled(), 0) << c.what;
        for (const auto& keys : c.frames) typeAndStep(keys);
        EXPECT_EQ(text(), c.text) << c.what;
        EXPECT_EQ(entry->isDone(), c.done) << c.what;
        EXPECT_EQ(game.app().hotkeysEnabled(), c.done ? 1 : 0) << c.what;
        // A finished entry takes nothing more.
        typeAndStep({k::W});
        if (c.done) {
            EXPECT_EQ(text(), c.text) << c.what;
        }
    }
}

TEST_F(NameEntryTest, KeysTypedBeforeOpeningAreThrownAway) {
    type({k::A, k::B});
    entry->open();
    typeAndStep({k::C});
    EXPECT_EQ(text(), "C");
}

TEST_F(NameEntryTest, ReturnPlaysTheConfirmSound) {
    entry->open();
    game.sounds();
    typeAndStep({k::A, k::Return});
    const std::vector<int> heard = game.sounds();
    EXPECT_EQ(heard, std::vector<int>{176});
}

TEST_F(NameEntryTest, CursorFollowsTheText) {
    entry->open();
    entry->draw();
    const int base = entry->cursorX();
    EXPECT_GT(base, entry->x() + 20);  // past the frame's left end and the field's
    typeAndStep({k::A, k::B, k::C});
    entry->draw();
    EXPECT_EQ(entry->cursorX(), base + 3 * 11);
    typeAndStep({k::Backspace});
    entry->draw();
    EXPECT_EQ(entry->cursorX(), base + 2 * 11);
}

TEST_F(NameEntryTest, SetTextKeepsTheFirstCharacters) {
    entry->setText("ABCDEFGHIJKLMNOPQRS", 15);
    EXPECT_EQ(text(), "ABCDEFGHIJKLMNO");
    entry->setText("AB", 15);
    EXPECT_EQ(text(), "AB");
}

TEST_F(NameEntryTest, FrameFieldPromptAndTextInPlace) {
    entry->open();
    typeAndStep({k::K, k::O, k::V});
    entry->draw();
    const platform::Surface& s = *game.backBuffer();
    platform::HeadlessFrame shown;
    shown.width = s.width();
    shown.height = s.height();
    for (int row = 0; row < s.height(); ++row)
        for (int col = 0; col < s.width(); ++col)
            shown.pixels.push_back(s.pixels()[row * s.pitch() + col]);

    struct Piece {
        const char* what;
        int bitmap, frames, frame;
        int x, y;
        int above;  // rows from here down are drawn over by later pieces
    };
    // The frame at (206, 202): 20-pixel ends around 17 middles of 11; the field 37 lower,
    // 6-pixel ends around 16 middles; the prompt 14 and the text 41 below the top, in the
    // 11-pixel glyphs.
    const int prompt = 216, field = 239, text = 243, all = 480;
    const Piece pieces[] = {
        {"frame left", 240, 1, 0, 206, 202, all},
        {"first frame middle", 236, 1, 0, 226, 202, prompt},
        {"last frame middle", 236, 1, 0, 226 + 16 * 11, 202, prompt},
        {"frame right", 242, 1, 0, 226 + 17 * 11, 202, field},
        {"field left", 241, 1, 0, 226, field, all},
        {"first field middle", 237, 1, 0, 232, field, text},
        {"last field middle", 237, 1, 0, 232 + 15 * 11, field, all},
        {"field right", 238, 1, 0, 232 + 16 * 11, field, all},
        {"prompt E", 106, 38, 4, 226, prompt, all},
        {"prompt Y", 106, 38, 24, 226 + 6 * 11, prompt, all},
        {"text K", 106, 38, 10, 232, text, all},
        {"text V", 106, 38, 21, 232 + 2 * 11, text, all},
    };
    for (const Piece& p : pieces) {
        Sprite sprite(p.bitmap, p.frames);
        sprite.setFrame(p.frame);
        if (p.bitmap != 106) sprite.setTransparent(0);
        EXPECT_TRUE(showsSprite(shown, sprite, p.x, p.y, p.above)) << p.what;
    }
    EXPECT_EQ(entry->cursorX(), 232 + 3 * 11);
}

}  // namespace
