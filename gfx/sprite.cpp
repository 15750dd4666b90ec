/*
 * Cuts a bitmap into frames stacked top to bottom, moves and animates a sprite over them, draws
 * the current frame and tests two sprites pixel against pixel. The constructor goes through
 * loadBitmap, which sets the surface, frame size and colour key that drawing and overlaps depend
 * on. step and animate change only numbers; drawing and overlaps turn frame into a band of rows
 * starting at frame x frameHeight.
 */
#include "gfx/sprite.h"

#include <emmintrin.h>

#include "gfx/direction.h"
#include "gfx/resource_bitmap.h"
#include "gfx/state_io.h"

Sprite::Sprite(int bitmapId, int frames) : frameCount(frames < 1 ? 1 : frames) {
    ResourceBitmap bitmap(bitmapId);
    loadBitmap(bitmap);
}

Sprite::~Sprite() = default;

void Sprite::loadBitmap(const ResourceBitmap& bitmap) {
    int topLeft = 0;
    surface = copyBitmapToSurface(bitmap, &topLeft);
    if (!surface) {
        // A picture that failed to load is an empty one: it draws and overlaps nothing.
        width = 0;
        frameHeight = 0;
        colourKey = 0;
        return;
    }
    width = surface->width();
    // Whole-number division: 100 rows in 3 frames gives 33, and the last row belongs to no frame.
    // The constructor keeps frameCount at 1 or more, so the divisor is not zero.
    frameHeight = surface->height() / frameCount;
    setColourKey(topLeft);
}

int Sprite::getX() const { return roundToInt(x); }

int Sprite::getY() const { return roundToInt(y); }

void Sprite::setPosition(int nx, int ny) {
    x = static_cast<float>(nx);
    y = static_cast<float>(ny);
}

void Sprite::setX(int nx) { x = static_cast<float>(nx); }

void Sprite::setY(int ny) { y = static_cast<float>(ny); }

// The halves truncate as they do in getCentreX: with width 5 and cx 100, x is 98, and getCentreX
// gives 98 + 2 = 100 again.
void Sprite::centreAt(int cx, int cy) {
    x = static_cast<float>(cx - width / 2);
    y = static_cast<float>(cy - frameHeight / 2);
}

int Sprite::getCentreX() const { return getX() + width / 2; }

int Sprite::getCentreY() const { return getY() + frameHeight / 2; }

// y falls as the sine grows because rows count downwards. The position stays in floats, so moves
// smaller than a pixel add up between draws.
void Sprite::step() {
    x += cosOf(heading) * speed;
    y -= sinOf(heading) * speed;
}

void Sprite::setFrameDelay(int d) {
    frameDelay = d;
    animCounter = 0;
}

void Sprite::restartAnimation() {
    firstCycle = 1;
    animCounter = 0;
    frame = 0;
}

// A frame lasts frameDelay + 1 calls. With 4 frames and a delay of 2 the counter runs from 0 to 11
// and frame is counter / 3, so counter 7 shows frame 2. The twelfth call after restartAnimation
// wraps to 0 and clears firstCycle. A delay below 0 leaves no positive period, and frame becomes
// 0.
int Sprite::animate() {
    const int period = frameDelay + 1;
    const int cycle = frameCount * period;
    animCounter = cycle > 0 ? (animCounter + 1) % cycle : 0;
    frame = period > 0 ? animCounter / period : 0;
    if (animCounter == 0 && firstCycle == 1) firstCycle = 0;
    return frame;
}

void Sprite::draw(Surface* target) { drawAt(getX(), getY(), target); }

void Sprite::drawAt(int dx, int dy, Surface* target) {
    if (!target || !surface) return;
    const platform::Rect dst{dx, dy, dx + width, dy + frameHeight};
    const platform::Rect src{0, frame * frameHeight, width, (frame + 1) * frameHeight};
    target->blit(dst, *surface, src, transparent != 0);
}

void Sprite::drawScaled(Surface* target, int xPercent, int yPercent) {
    if (!target) return;
    // Full size goes through the virtual draw, so a derived class's own draw applies; other sizes
    // blit directly from here.
    if (xPercent == 100 && yPercent == 100) {
        draw(target);
        return;
    }
    if (!surface) return;
    const int w = roundToInt(xPercent * 0.01 * width);
    // The centre stays put: a width of 40 at 50 percent gives w 20, ten pixels either side.
    const int left = getCentreX() - w / 2;
    const int h = roundToInt(yPercent * 0.01 * frameHeight);
    const int top = getCentreY() - h / 2;
    const platform::Rect dst{left, top, left + w, top + h};
    const platform::Rect src{0, frame * frameHeight, width, (frame + 1) * frameHeight};
    target->blit(dst, *surface, src, transparent != 0);
}

void Sprite::drawScaled(Surface* target, int percent) { drawScaled(target, percent, percent); }

void Sprite::drawScaledHeight(Surface* target, int percent) { drawScaled(target, 100, percent); }

void Sprite::setColourKey(int index) {
    colourKey = index;
    if (surface) surface->setColourKey(index);
}

bool Sprite::overlaps(const Sprite& other) const {
    if (!surface || !other.surface) return false;
    const int a = getX(), b = getY();
    const int right = a + width - 1, bottom = b + frameHeight - 1;
    const int oa = other.getX(), ob = other.getY();
    const int oright = oa + other.width - 1, obottom = ob + other.frameHeight - 1;
    if (oright < a || oa > right || obottom < b || ob > bottom) return false;
    const int left = a > oa ? a : oa;
    const int top = b > ob ? b : ob;
    const int r = right < oright ? right : oright;
    const int bt = bottom < obottom ? bottom : obottom;
    // A frame past the end of the strip has no pixels to test.
    const int rowBase = frame * frameHeight - b;
    // A base plus a screen row is a row of the strip: frame 2 of height 32 at y 100 has base -36,
    // so screen row 100 is strip row 64.
    const int otherRowBase = other.frame * other.frameHeight - ob;
    if (rowBase + top < 0 || rowBase + bt >= surface->height()) return false;
    if (otherRowBase + top < 0 || otherRowBase + bt >= other.surface->height()) return false;
    // Read through const surfaces: a test reads pixels, it must not throw away their blit plans.
    const uint8_t* mine = static_cast<const Surface&>(*surface).pixels();
    const uint8_t* theirs = static_cast<const Surface&>(*other.surface).pixels();
    const int pitch = surface->pitch(), otherPitch = other.surface->pitch();
    // The keys are compared as ints: one outside 0..255 matches no pixel, so that sprite is
    // opaque everywhere, as its draw is.
    const int key = colourKey, otherKey = other.colourKey;
    const int count = r - left + 1;
    const __m128i keyA = _mm_set1_epi8(static_cast<char>(key)),
                  keyB = _mm_set1_epi8(static_cast<char>(otherKey));
    // keyA holds only the low 8 bits of the key, so 256 would match index 0; a zero mask cancels
    // such matches.
    const __m128i useA = _mm_set1_epi8(key >= 0 && key <= 255 ? -1 : 0);
    const __m128i useB = _mm_set1_epi8(otherKey >= 0 && otherKey <= 255 ? -1 : 0);
    for (int row = top; row <= bt; ++row) {
        const uint8_t* p = mine + static_cast<size_t>(rowBase + row) * pitch + (left - a);
        const uint8_t* q =
            theirs + static_cast<size_t>(otherRowBase + row) * otherPitch + (left - oa);
        // A 16-byte load would reach past a narrow overlap and count pixels outside it.
        if (count < 16) {
            for (int i = 0; i < count; ++i)
                if (p[i] != key && q[i] != otherKey) return true;
            continue;
        }
        // 16 pixels a step, the last step overlapping the one before it: a position where
        // neither pixel is its sprite's key is a hit.
        for (int i = 0;; i += 16) {
            // With count 20 the steps cover 0 to 15, then 4 to 19.
            if (i + 16 > count) i = count - 16;
            const __m128i pa = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
            const __m128i qb = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q + i));
            const __m128i clear = _mm_or_si128(_mm_and_si128(_mm_cmpeq_epi8(pa, keyA), useA),
                                               _mm_and_si128(_mm_cmpeq_epi8(qb, keyB), useB));
            if (_mm_movemask_epi8(clear) != 0xFFFF) return true;
            if (i + 16 >= count) break;
        }
    }
    return false;
}

void Sprite::saveMotion(StateWriter& out) const {
    out.put(x);
    out.put(y);
    out.put(speed);
    out.put(heading);
    saveAnimation(out);
}

void Sprite::saveAnimation(StateWriter& out) const {
    out.put(frame);
    out.put(frameDelay);
    out.put(animCounter);
    out.put(firstCycle);
}

// Must read in the order saveMotion writes, since the bytes carry no field names.
void Sprite::loadMotion(StateReader& in) {
    in.get(x);
    in.get(y);
    in.get(speed);
    in.get(heading);
    loadAnimation(in);
}

void Sprite::loadAnimation(StateReader& in) {
    in.get(frame);
    in.get(frameDelay);
    in.get(animCounter);
    in.get(firstCycle);
}
