// The window's size and place in a window: the size asked for when the desktop has room for
// it and the window manager's frame, else the largest size of the picture's shape that has.
#include "platform/sdl/window_fit.h"

#include <gtest/gtest.h>

using platform::fitWindow;
using platform::WindowFit;
using platform::WindowFrameEdges;

TEST(WindowFit, TheWholeWindowIsOnTheDesktop) {
    const WindowFrameEdges none;
    const WindowFrameEdges openbox{20, 1, 5, 1};  // a title bar above, thin edges round
    const struct {
        const char* what;
        int askedW, askedH, usableW, usableH;
        WindowFrameEdges edges;
        WindowFit expected;
    } cases[] = {
        {"asked for and room to spare", 1280, 960, 1920, 1080, openbox, {1280, 960, 320, 67}},
        {"room for the size asked but not its frame: a whole multiple",
         1280,
         960,
         1280,
         980,
         openbox,
         {640, 480, 320, 257}},
        {"the picture's own size exactly, no frame", 1280, 960, 640, 480, none, {640, 480, 0, 0}},
        {"a 640x480 desktop with a frame: the picture's shape, smaller",
         1280,
         960,
         640,
         480,
         openbox,
         {606, 454, 17, 20}},
        {"the asked size that fits with its frame",
         800,
         600,
         1024,
         768,
         openbox,
         {800, 600, 112, 91}},
        {"never under the smallest window", 1280, 960, 330, 250, openbox, {320, 240, 5, 20}},
        {"the largest multiple that fits", 4000, 3000, 2560, 1600, openbox, {1920, 1440, 320, 87}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const WindowFit got =
            fitWindow(c.askedW, c.askedH, 0, 0, c.usableW, c.usableH, c.edges, 640, 480, 320, 240);
        EXPECT_EQ(got.width, c.expected.width);
        EXPECT_EQ(got.height, c.expected.height);
        EXPECT_EQ(got.x, c.expected.x);
        EXPECT_EQ(got.y, c.expected.y);
        // The frame stays on the desktop where it can.
        if (got.width + c.edges.left + c.edges.right <= c.usableW) {
            EXPECT_GE(got.x - c.edges.left, 0);
            EXPECT_LE(got.x + got.width + c.edges.right, c.usableW);
        }
        if (got.height + c.edges.top + c.edges.bottom <= c.usableH) {
            EXPECT_GE(got.y - c.edges.top, 0);
            EXPECT_LE(got.y + got.height + c.edges.bottom, c.usableH);
        }
    }
}

// The usable area need not start at the desktop's corner (a panel on the left or on top).
TEST(WindowFit, PlacedInTheUsableArea) {
    const WindowFit got =
        fitWindow(640, 480, 100, 30, 1180, 900, WindowFrameEdges{20, 1, 5, 1}, 640, 480, 320, 240);
    EXPECT_EQ(got.width, 640);
    EXPECT_EQ(got.height, 480);
    EXPECT_EQ(got.x, 100 + (1180 - 642) / 2 + 1);
    EXPECT_EQ(got.y, 30 + (900 - 505) / 2 + 20);
}
