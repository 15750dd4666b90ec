// The display over a fake window: each step's failure, the palette, present,
// loss and restore, releases in any order.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gfx/display.h"
#include "gfx/colour_blind_palette.h"
#include "tests/support/fixture_resources.h"

namespace {

// Stands in for the platform window so that the display can be driven without a screen. The fake's
// flags choose which step reports failure, its call list records the order of the steps, and its
// palette copy shows which colours arrived. The display works on the window handed to create;
// createSurfaces then opens the frame, after which a palette can be loaded and the back buffer
// presented, and the frame is closed before the device. The fixture supplies a bitmap 102 with a
// computed colour table, so expected colours can be worked out by hand.
class FakeWindow : public platform::Window {
public:
    // A test changes these before the call they steer. A step set to fail is still logged in
    // calls.
    bool deviceOk = true, frameOk = true, paletteOk = true, presentOk = true, lost = false,
         restoreOk = true;
    // Holds the device, frame, palette, present and restore steps. Queries such as frameLost leave
    // no entry, so an empty list does not mean that the window was never asked.
    std::vector<std::string> calls;
    platform::Colour palette[256];
    int frameWidth = 0, frameHeight = 0;
    // The address of the last frame shown, not a copy of its pixels: compare it only while that
    // surface exists.
    const platform::Surface* presented = nullptr;

    bool registerClass() override { return true; }
    bool create(const char*) override { return true; }
    void setTitle(const char*) override {}
    void setWindowMode(bool, int, int) override {}
    bool openDevice() override {
        calls.push_back("openDevice");
        return deviceOk;
    }
    bool openFrame(int w, int h) override {
        calls.push_back("openFrame");
        frameWidth = w;
        frameHeight = h;
        return frameOk;
    }
    bool setPalette(const platform::Colour (&entries)[256]) override {
        calls.push_back("setPalette");
        // The entries are copied before the result is returned, so palette changes even when
        // paletteOk is false.
        for (int i = 0; i < 256; ++i) palette[i] = entries[i];
        return paletteOk;
    }
    bool present(const platform::Surface& frame) override {
        calls.push_back("present");
        presented = &frame;
        return presentOk;
    }
    void setScaleMode(platform::ScaleMode) override {}
    bool frameLost() override { return lost; }
    bool restoreFrame() override {
        calls.push_back("restoreFrame");
        // frameLost reports this same flag, so a successful restore ends the loss and a failed one
        // leaves it standing.
        if (restoreOk) lost = false;
        return restoreOk;
    }
    void closeFrame() override { calls.push_back("closeFrame"); }
    void closeDevice() override { calls.push_back("closeDevice"); }
    void hide() override {}
    void showCursor(bool) override {}
    bool pollEvent(platform::Event&) override { return false; }
    void waitEvent(int64_t) override {}
    void showMessage(const char*, const char*) override {}
};

// One byte for each pixel of a 6x6 picture. The display tests use the colour table, not these
// pixels.
std::vector<uint8_t> paletteBitmapPixels() { return std::vector<uint8_t>(36, 0); }

// Bitmap 102 of the fixture: a colour table of its own, entry i = (i, 255 - i, i / 2),
// with entry 7 duplicated at 9 and pure red at 200.
std::vector<uint8_t> paletteBitmap() {
    auto b = makeBitmapResource(6, 6, paletteBitmapPixels());
    for (int i = 0; i < 256; ++i) {
        // The table follows the 40-byte header, four bytes an entry in the order blue, green, red,
        // unused. Entry 10 is stored as 5, 245, 10, which is red 10, green 245, blue 5.
        b[40 + 4 * i] = static_cast<uint8_t>(i / 2);
        b[40 + 4 * i + 1] = static_cast<uint8_t>(255 - i);
        b[40 + 4 * i + 2] = static_cast<uint8_t>(i);
    }
    // Entry 9 becomes (7, 248, 3) like entry 7, which lets the colour match show that the lower
    // index wins.
    for (int k = 0; k < 3; ++k) b[40 + 4 * 9 + k] = b[40 + 4 * 7 + k];
    b[40 + 4 * 200] = 0;
    b[40 + 4 * 200 + 1] = 0;
    b[40 + 4 * 200 + 2] = 255;
    return b;
}

class DisplayTest : public ::testing::Test {
protected:
    void SetUp() override { res.addRaw(platform::ResourceType::Bitmap, 102, paletteBitmap()); }
    // Runs after a failed ASSERT too, and after tests that have already released everything, so
    // both calls must bear repeating.
    void TearDown() override {
        display.releaseSurfaces();
        display.releaseDisplay();
    }
    FixtureResources res;
    FakeWindow window;
    Display display;  // after the window, which it closes when it goes
};

}  // namespace

TEST_F(DisplayTest, NoContext) {
    EXPECT_EQ(display.getBackBuffer(), nullptr);
    EXPECT_EQ(display.getDisplayWidth(), 0);
    EXPECT_EQ(display.getDisplayHeight(), 0);
    EXPECT_FALSE(display.createSurfaces());
    EXPECT_FALSE(display.loadPalette(102));
    EXPECT_FALSE(display.present());
    // With no window the surfaces count as lost, yet restoring them fails: a caller cannot take
    // "lost" to mean that a restore will help.
    EXPECT_TRUE(display.surfacesLost());
    EXPECT_FALSE(display.restoreSurfaces());
    display.releaseSurfaces();
    display.releaseDisplay();
    display.releaseDisplay();
    EXPECT_TRUE(window.calls.empty());
}

TEST_F(DisplayTest, StartUpInOrder) {
    ASSERT_TRUE(display.create(&window));
    EXPECT_EQ(display.getDisplayWidth(), 640);
    EXPECT_EQ(display.getDisplayHeight(), 480);
    // create opens the device and fixes the size; the back buffer exists only from createSurfaces
    // on.
    EXPECT_EQ(display.getBackBuffer(), nullptr);
    ASSERT_TRUE(display.createSurfaces());
    EXPECT_EQ(window.frameWidth, 640);
    EXPECT_EQ(window.frameHeight, 480);
    ASSERT_NE(display.getBackBuffer(), nullptr);
    EXPECT_EQ(display.getBackBuffer()->width(), 640);
    EXPECT_EQ(display.getBackBuffer()->height(), 480);
    ASSERT_TRUE(display.loadPalette(102));
    EXPECT_EQ(window.palette[10].red, 10);
    EXPECT_EQ(window.palette[10].green, 245);
    EXPECT_EQ(window.palette[10].blue, 5);
    EXPECT_EQ(display.currentPalette()[10].red, 10);
    EXPECT_TRUE(display.present());
    // The same address means that the back buffer itself is handed over, with no copy in between.
    EXPECT_EQ(window.presented, display.getBackBuffer());
    EXPECT_FALSE(display.surfacesLost());
    display.releaseSurfaces();
    EXPECT_EQ(display.getBackBuffer(), nullptr);
    display.releaseDisplay();
    // The extra parentheses keep the commas inside the braces from splitting the macro's
    // arguments. The whole list is compared, so an additional call fails as well as a missing one.
    EXPECT_EQ((window.calls), (std::vector<std::string>{"openDevice", "openFrame", "setPalette",
                                                        "present", "closeFrame", "closeDevice"}));
}

// The colour-blind choice changes exactly the entries of its table, in the window too,
// before or after the palette is loaded, and going back gives bitmap 102's table again.
TEST_F(DisplayTest, ColourBlindPaletteChangesItsEntriesOnly) {
    ASSERT_TRUE(display.create(&window));
    ASSERT_TRUE(display.createSurfaces());
    ASSERT_TRUE(display.loadPalette(102));
    // Copied, because the table behind currentPalette is compared with these values after the
    // switch.
    std::vector<platform::Colour> game(display.currentPalette(), display.currentPalette() + 256);
    bool changed[256] = {};
    for (const ColourBlindEntry& e : ColourBlindEntries) changed[e.index] = true;
    ASSERT_TRUE(changed[192] && changed[23] && changed[203] && changed[65]);  // the paints

    // The window must receive the new colours from this call alone, with no second loadPalette.
    ASSERT_TRUE(display.setColourBlindPalette(true));
    EXPECT_TRUE(display.colourBlindPalette());
    for (const ColourBlindEntry& e : ColourBlindEntries) {
        EXPECT_EQ(window.palette[e.index].red, e.red) << int(e.index);
        EXPECT_EQ(window.palette[e.index].green, e.green) << int(e.index);
        EXPECT_EQ(window.palette[e.index].blue, e.blue) << int(e.index);
    }
    for (int i = 0; i < 256; ++i)
        if (!changed[i]) {
            EXPECT_EQ(display.currentPalette()[i].red, game[i].red) << i;
        }

    // Going back has to bring all 256 entries to the window as first loaded, so the original
    // colours must outlive the switch.
    ASSERT_TRUE(display.setColourBlindPalette(false));
    for (int i = 0; i < 256; ++i) {
        EXPECT_EQ(window.palette[i].red, game[i].red) << i;
        EXPECT_EQ(window.palette[i].green, game[i].green) << i;
        EXPECT_EQ(window.palette[i].blue, game[i].blue) << i;
    }
    // Chosen before the palette is loaded, it is there from the first setPalette on.
    display.setColourBlindPalette(true);
    ASSERT_TRUE(display.loadPalette(102));
    for (const ColourBlindEntry& e : ColourBlindEntries)
        if (e.index == 65) {
            EXPECT_EQ(window.palette[65].green, e.green);
        }
    display.setColourBlindPalette(false);
}

TEST_F(DisplayTest, EachStepFails) {
    window.deviceOk = false;
    EXPECT_FALSE(display.create(&window));
    // A refused device leaves the display as if create had not been called: size 0, and no
    // surfaces can be made.
    EXPECT_EQ(display.getDisplayWidth(), 0);
    EXPECT_FALSE(display.createSurfaces());

    window.deviceOk = true;
    window.frameOk = false;
    // The same display object may be created again after a failure.
    ASSERT_TRUE(display.create(&window));
    EXPECT_FALSE(display.createSurfaces());
    EXPECT_EQ(display.getBackBuffer(), nullptr);
    EXPECT_FALSE(display.present());
    display.releaseSurfaces();  // harmless: nothing was opened
    display.releaseDisplay();

    window.frameOk = true;
    window.paletteOk = false;
    ASSERT_TRUE(display.create(&window));
    ASSERT_TRUE(display.createSurfaces());
    EXPECT_FALSE(display.loadPalette(102));
    platform::Colour entries[256] = {};
    EXPECT_FALSE(display.createPalette(entries));
    window.paletteOk = true;
    // The window accepts palettes again here, so this failure comes from the bitmap alone.
    EXPECT_FALSE(display.loadPalette(4242));  // no such bitmap
    EXPECT_TRUE(display.createPalette(entries));

    window.presentOk = false;
    EXPECT_FALSE(display.present());
}

TEST_F(DisplayTest, LostAndRestored) {
    ASSERT_TRUE(display.create(&window));
    ASSERT_TRUE(display.createSurfaces());
    // Set directly on the fake, without telling the display: surfacesLost has to ask the window
    // rather than remember an earlier answer.
    window.lost = true;
    EXPECT_TRUE(display.surfacesLost());
    EXPECT_TRUE(display.restoreSurfaces());
    EXPECT_FALSE(display.surfacesLost());
    window.lost = true;
    window.restoreOk = false;
    EXPECT_FALSE(display.restoreSurfaces());
    // Drops the earlier steps, so that the list shows what the next restoreSurfaces does by
    // itself.
    window.calls.clear();
    window.lost = false;
    EXPECT_TRUE(display.restoreSurfaces());  // nothing lost: nothing restored
    EXPECT_TRUE(window.calls.empty());
}

TEST_F(DisplayTest, ReleaseTwiceOrEarlyIsHarmless) {
    ASSERT_TRUE(display.create(&window));
    display.releaseSurfaces();  // before createSurfaces
    ASSERT_TRUE(display.createSurfaces());
    display.releaseSurfaces();
    display.releaseSurfaces();
    EXPECT_EQ(display.getBackBuffer(), nullptr);
    // The fake's lost flag is still false; the answer comes from there being no frame.
    EXPECT_TRUE(display.surfacesLost());
    EXPECT_FALSE(display.present());
    display.releaseDisplay();
    display.releaseDisplay();
    int closes = 0;
    // Each comparison adds 0 or 1. One createSurfaces among three releaseSurfaces calls must close
    // the frame once.
    for (const auto& c : window.calls) closes += c == "closeFrame";
    EXPECT_EQ(closes, 1);
    // A second create replaces the first.
    ASSERT_TRUE(display.create(&window));
    // No release stands between the two creates, so the second must deal with the device already
    // open.
    ASSERT_TRUE(display.create(&window));
}

TEST_F(DisplayTest, ColourMatchAndFill) {
    ASSERT_TRUE(display.create(&window));
    ASSERT_TRUE(display.createSurfaces());
    ASSERT_TRUE(display.loadPalette(102));
    Surface* back = display.getBackBuffer();
    // A marker in pixel (0, 0): it shows whether a match leaves that pixel as it was, and it is
    // the answer expected for ClrInvalid.
    back->pixels()[0] = 33;
    // For (250, 0, 3) entry 200 is off by 5, 0 and 3, while entry 250, which is (250, 5, 125), has
    // the same red but is 122 off in blue.
    const struct {
        ColourRef colour;
        uint32_t expect;
    } cases[] = {
        {rgb(10, 245, 5), 10},  // exact
        {rgb(7, 248, 3), 7},    // exact, held twice (7 and 9): the first
        {rgb(255, 0, 0), 200},  // exact
        {rgb(11, 244, 5), 11},  // nearest: (11, 244, 5)
        {rgb(250, 0, 3), 200},  // nearest to pure red
        {ClrInvalid, 33},       // the current pixel (0, 0)
    };
    for (const auto& c : cases) {
        EXPECT_EQ(display.colourMatch(back, c.colour), c.expect) << std::hex << c.colour;
        EXPECT_EQ(back->pixels()[0], 33);  // put back
    }
    EXPECT_EQ(display.colourMatch(nullptr, rgb(1, 2, 3)), ClrInvalid);

    // Right and bottom are exclusive: the fill covers columns 10 to 29 and rows 20 to 24, so row
    // 25 stays 0.
    platform::Rect r{10, 20, 30, 25};
    EXPECT_TRUE(display.fillRect(back, &r, rgb(255, 0, 0)));
    EXPECT_EQ(back->pixels()[20 * back->pitch() + 10], 200);
    EXPECT_EQ(back->pixels()[24 * back->pitch() + 29], 200);
    EXPECT_EQ(back->pixels()[25 * back->pitch() + 29], 0);
    // A null rectangle means the whole surface, down to the last pixel at (639, 479).
    EXPECT_TRUE(display.fillRect(back, nullptr, rgb(10, 245, 5)));
    EXPECT_EQ(back->pixels()[479 * back->pitch() + 639], 10);
    EXPECT_FALSE(display.fillRect(nullptr, nullptr, 0));
}

TEST_F(DisplayTest, OffscreenSurfaces) {
    // Needs no display: create is not called in this test. The unique_ptr owns the surface and
    // frees it.
    std::unique_ptr<Surface> s(createOffscreenSurface(38, 40));
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->width(), 38);
    EXPECT_EQ(s->height(), 40);
    EXPECT_EQ(createOffscreenSurface(0, 10), nullptr);
    EXPECT_EQ(createOffscreenSurface(10, -1), nullptr);
}
