#pragma once
// The window's size when the game plays in a window: what the player asked for when it fits
// the desktop with the window manager's frame round it, else the largest size that does.
namespace platform {

struct WindowFrameEdges {
    int top = 0, left = 0, bottom = 0, right = 0;  // the decorations round the client area
};

struct WindowFit {
    int width = 0, height = 0;  // the client area
    int x = 0, y = 0;           // where it goes, for the whole window to be on the desktop
};

// usableX .. usableHeight: the desktop's usable area. frameWidth, frameHeight: the picture,
// whose shape a fallback keeps: its largest whole multiple that fits, else the largest size
// of its shape that fits, never under minWidth by minHeight. Edges not yet known (the
// window manager tells them once the window is shown) are all 0.
WindowFit fitWindow(int askedWidth, int askedHeight, int usableX, int usableY, int usableWidth,
                    int usableHeight, const WindowFrameEdges& edges, int frameWidth,
                    int frameHeight, int minWidth, int minHeight);

}  // namespace platform
