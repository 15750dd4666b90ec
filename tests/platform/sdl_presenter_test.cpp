// The SDL window-surface path presents only what changed: over a sequence of frames (moved
// sprites, a new palette, another scale mode, a resize, a window that lost its pixels), the
// window surface always holds what a whole present draws. Run on SDL's dummy video driver,
// whose window surface is plain memory.
#include "platform/sdl/sdl_presenter.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <random>
#include <string>
#include <vector>

#include "platform/scaler.h"

using platform::Colour;
using platform::FrameScaler;
using platform::ScaleMode;
using platform::SdlPresenter;
using platform::Surface;

namespace {

// Frames that change as a battle's do: a few sprites drawn anew each time.
void moveSprites(Surface& frame, std::mt19937& random) {
    for (int s = 0; s < 5; ++s) {
        const int x = static_cast<int>(random() % 600), y = static_cast<int>(random() % 440);
        const int w = 1 + static_cast<int>(random() % 40), h = 1 + static_cast<int>(random() % 40);
        for (int yy = y; yy < y + h; ++yy)
            for (int xx = x; xx < x + w; ++xx)
                frame.pixels()[yy * frame.pitch() + xx] = static_cast<uint8_t>(random());
    }
}

class DummyVideo : public testing::Test {
protected:
    void SetUp() override { open("SDL_FRAMEBUFFER_ACCELERATION", 1920, 1080); }
    // The window surface (a framebuffer setting) or a renderer (a named render driver).
    void open(const char* setting, int width, int height) {
        if (window_) TearDown();
        setting_ = setting;
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv(setting, std::string(setting) == "SDL_RENDER_DRIVER" ? "software" : "0", 1);
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
        window_ = SDL_CreateWindow("test", 0, 0, width, height, 0);
        ASSERT_NE(window_, nullptr) << SDL_GetError();
    }
    void TearDown() override {
        presenter_.close();
        if (window_) SDL_DestroyWindow(window_);
        window_ = nullptr;
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        unsetenv("SDL_VIDEODRIVER");
        unsetenv(setting_);
    }

    // How many pixels of the window surface differ from the frame presented whole.
    size_t differences(const Surface& frame, const Colour (&colours)[256], ScaleMode mode) {
        SDL_Surface* surface = SDL_GetWindowSurface(window_);
        EXPECT_NE(surface, nullptr);
        if (!surface) return ~size_t{0};
        uint32_t palette[256];
        for (int i = 0; i < 256; ++i)
            palette[i] = SDL_MapRGBA(surface->format, colours[i].red, colours[i].green,
                                     colours[i].blue, 255);
        const int w = surface->w, h = surface->h;
        std::vector<uint32_t> whole(static_cast<size_t>(w) * h,
                                    SDL_MapRGB(surface->format, 0, 0, 0));
        FrameScaler scaler;
        scaler.configure(mode, frame.width(), frame.height(), w, h);
        scaler.scale(frame, palette, whole.data(), w);
        size_t differing = 0;
        for (int y = 0; y < h; ++y) {
            const uint32_t* row = reinterpret_cast<const uint32_t*>(
                static_cast<const uint8_t*>(surface->pixels) + y * surface->pitch);
            for (int x = 0; x < w; ++x)
                differing += row[x] != whole[static_cast<size_t>(y) * w + x];
        }
        return differing;
    }

    SDL_Window* window_ = nullptr;
    const char* setting_ = "";
    SdlPresenter presenter_;
};

TEST_F(DummyVideo, PresentingWhatChangedGivesTheWholePicture) {
    ASSERT_TRUE(presenter_.open(window_));
    ASSERT_FALSE(presenter_.usesRenderer());
    ASSERT_TRUE(presenter_.openFrame(640, 480));
    Colour colours[256];
    for (int i = 0; i < 256; ++i)
        colours[i] = Colour{static_cast<uint8_t>(i), static_cast<uint8_t>(255 - i),
                            static_cast<uint8_t>(i * 3)};
    presenter_.setPalette(colours);
    Surface frame(640, 480);
    std::mt19937 random(21);
    for (int i = 0; i < 640 * 480; ++i)
        frame.pixels()[i / 640 * frame.pitch() + i % 640] = static_cast<uint8_t>(random());
    ScaleMode mode = ScaleMode::Crisp;

    for (int n = 0; n < 24; ++n) {
        SCOPED_TRACE(testing::Message() << "frame " << n);
        moveSprites(frame, random);
        if (n == 5) {
            colours[17] = Colour{1, 2, 3};  // a fade's step
            presenter_.setPalette(colours);
        }
        if (n == 9) presenter_.setScaleMode(mode = ScaleMode::Nearest);
        if (n == 13) {
            presenter_.setScaleMode(mode = ScaleMode::Crisp);
            SDL_SetWindowSize(window_, 1366, 768);
        }
        if (n == 17) {
            // The window lost what it showed: scribbled over, then redrawn as after an expose.
            SDL_Surface* surface = SDL_GetWindowSurface(window_);
            ASSERT_NE(surface, nullptr);
            SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 200, 10, 10));
            presenter_.windowLost();
        }
        if (n == 20) SDL_SetWindowSize(window_, 800, 600);
        ASSERT_TRUE(presenter_.present(frame));
        ASSERT_EQ(differences(frame, colours, mode), 0u);
    }
    // Unchanged, it presents nothing new and stays right.
    ASSERT_TRUE(presenter_.present(frame));
    EXPECT_EQ(differences(frame, colours, mode), 0u);
}

// The renderer path takes only the changed parts into its texture: at the frame's own size
// the renderer copies it as it is, so what it shows is the whole conversion.
TEST_F(DummyVideo, TheRendererTextureTakesWhatChanged) {
    open("SDL_RENDER_DRIVER", 640, 480);
    ASSERT_TRUE(presenter_.open(window_));
    ASSERT_TRUE(presenter_.usesRenderer());
    ASSERT_TRUE(presenter_.openFrame(640, 480));
    SDL_Renderer* renderer = SDL_GetRenderer(window_);
    ASSERT_NE(renderer, nullptr);
    Colour colours[256];
    for (int i = 0; i < 256; ++i)
        colours[i] = Colour{static_cast<uint8_t>(i * 5), static_cast<uint8_t>(i),
                            static_cast<uint8_t>(255 - i)};
    presenter_.setPalette(colours);
    Surface frame(640, 480);
    std::mt19937 random(22);
    std::vector<uint32_t> shown(640 * 480);
    for (int n = 0; n < 12; ++n) {
        SCOPED_TRACE(testing::Message() << "frame " << n);
        moveSprites(frame, random);
        if (n == 6) {
            colours[200] = Colour{9, 8, 7};
            presenter_.setPalette(colours);
        }
        ASSERT_TRUE(presenter_.present(frame));
        ASSERT_EQ(SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, shown.data(),
                                       640 * 4),
                  0)
            << SDL_GetError();
        size_t differing = 0;
        for (int y = 0; y < 480; ++y)
            for (int x = 0; x < 640; ++x) {
                const Colour& c = colours[frame.pixels()[y * frame.pitch() + x]];
                const uint32_t want = static_cast<uint32_t>(c.red) << 16 |
                                      static_cast<uint32_t>(c.green) << 8 | c.blue;
                differing += (shown[static_cast<size_t>(y) * 640 + x] & 0xFFFFFFu) != want;
            }
        ASSERT_EQ(differing, 0u);
    }
}

}  // namespace
