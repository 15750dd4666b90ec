#pragma once
// Sprite: a vertical strip of equally tall frames from a bitmap resource, a float position,
// heading and speed, frame animation, a colour key from the top-left pixel, pixel-exact
// overlap. The base of everything the game draws.
#include <memory>

#include "assets/resource_names.h"
#include "platform/surface.h"

class ResourceBitmap;
class StateReader;
class StateWriter;
using Surface = platform::Surface;

class Sprite {
public:
    Sprite(int bitmapId, int frameCount);
    // A picture of the resource script, cut into the frames it names.
    explicit Sprite(const BitmapResource& bitmap) : Sprite(bitmap.id, bitmap.frames) {}
    virtual ~Sprite();
    Sprite(const Sprite&) = delete;
    Sprite& operator=(const Sprite&) = delete;

    void loadBitmap(const ResourceBitmap& bitmap);

    virtual int getX() const;
    virtual int getY() const;
    void setPosition(int x, int y);
    void setX(int x);
    void setY(int y);
    void centreAt(int cx, int cy);
    int getCentreX() const;
    int getCentreY() const;
    int getWidth() const { return width; }
    int getHeight() const { return frameHeight; }
    int getHeading() const { return heading; }
    void setHeading(int d) { heading = d; }
    float getSpeed() const { return speed; }
    void setSpeed(float v) { speed = v; }
    virtual void step();

    int getFrame() const { return frame; }
    void setFrame(int n) { frame = n; }
    void setFrameDelay(int d);
    void restartAnimation();
    int animate();
    int isFirstCycle() const { return firstCycle; }

    virtual void draw(Surface* target);
    void drawAt(int x, int y, Surface* target);
    void drawScaled(Surface* target, int xPercent, int yPercent);
    void drawScaled(Surface* target, int percent);
    void drawScaledHeight(Surface* target, int percent);
    void setTransparent(int flag) { transparent = flag; }
    void setColourKey(int index);
    int getColourKey() const { return colourKey; }
    Surface* getSurface() const { return surface.get(); }

    bool overlaps(const Sprite& other) const;

    // Where it stands and how far its animation has gone: what a saved match keeps of a
    // sprite (its picture and colour key come with it when it is made).
    void saveMotion(StateWriter& out) const;
    void loadMotion(StateReader& in);
    // The animation alone, for a sprite placed anew whenever it is drawn.
    void saveAnimation(StateWriter& out) const;
    void loadAnimation(StateReader& in);

protected:
    float x = 0.0f;
    float y = 0.0f;
    float speed = 1.0f;
    int heading = -1;
    int width = 0;
    int frameHeight = 0;
    int frame = 0;
    int frameDelay = 0;
    int animCounter = 0;
    int frameCount = 1;
    int firstCycle = 1;
    int transparent = 1;
    int colourKey = 0;
    std::unique_ptr<Surface> surface;  // null when the picture failed to load
};
