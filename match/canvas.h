#pragma once
// The canvas: the 640x448 picture the painters paint on. Paint is nothing but the pixels
// of its surface; a clip rectangle keeps every stamp 5 pixels away from the edges.
#include <memory>

#include "gfx/sprite.h"

class SceneContext;
class StateReader;
class StateWriter;

struct CanvasMargins {
    int left = 1, top = 1, right = 1, bottom = 1;
};

class Canvas {
public:
    explicit Canvas(SceneContext* app);
    virtual ~Canvas();
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    // A fresh blank canvas (bitmap 107) for a new round, with its clip rectangle.
    void reset();
    // The one-pixel frame left out of counting and of the painters' and item's bounds.
    CanvasMargins margins() const { return margins_; }
    int width() const { return 640; }
    int height() const { return 448; }
    // What painters and items stamp onto; null before the first reset.
    Surface* surface() const;
    // Opaque, top-left at (x, y); nothing before the first reset.
    void draw(int x, int y, Surface* target);
    // Whether the clip rectangle is in force.
    bool hasClipper() const { return clipped_; }

    // What a saved match keeps of the canvas: its pixels, row by row; nothing before the
    // first reset. Loading pixels onto a canvas without its picture yet makes the picture
    // first; loading none takes it away again.
    void save(StateWriter& out) const;
    void load(StateReader& in, bool present);

private:
    static void copyPixels(const Surface& from, Surface& to);

    SceneContext* app;
    std::unique_ptr<Sprite> picture;
    std::unique_ptr<Surface> blank_;  // the canvas as a round starts
    bool clipped_ = false;
    CanvasMargins margins_;
};
