/*
 * Moves, paints and draws the four painters and settles what bumps and items do to them. A
 * painter's condition is the hub: setCondition fixes its speed and restarts its timer,
 * updateEffect counts that timer and ends the timed conditions, and collide, paint and draw all
 * choose by it. Painters reach each other through their rivals pointers, so one painter's collide
 * or applyItem changes the others directly. Paint goes to the canvas surface, while bodies,
 * shadows and arrows go to the surface passed in. Collision masks follow the bodies in step(),
 * which therefore has to run before collide().
 */
#include "match/painter.h"

#include <vector>

#include "scene/scene_context.h"
#include "gfx/direction.h"
#include "gfx/random_source.h"
#include "gfx/state_io.h"
#include "match/canvas.h"
#include "match/effect_list.h"
#include "match/magic_item.h"
#include "match/sound_events.h"
#include "menus/match_settings.h"

// Only picture ids are kept here, so the Painter constructor supplies the frame counts itself:
// BodyFrames for the body and 1 for the other four.
const PainterLook PainterLooks[4] = {
    {bitmaps::PinkBrush.id, bitmaps::PinkDot.id, bitmaps::PinkBigDot.id, bitmaps::PinkSplash.id,
     bitmaps::PinkTumble.id},
    {bitmaps::BlueBrush.id, bitmaps::BlueDot.id, bitmaps::BlueBigDot.id, bitmaps::BlueSplash.id,
     bitmaps::BlueTumble.id},
    {bitmaps::OrangeBrush.id, bitmaps::OrangeDot.id, bitmaps::OrangeBigDot.id,
     bitmaps::OrangeSplash.id, bitmaps::OrangeTumble.id},
    {bitmaps::GreenBrush.id, bitmaps::GreenDot.id, bitmaps::GreenBigDot.id, bitmaps::GreenSplash.id,
     bitmaps::GreenTumble.id},
};

namespace {
// How far a bumped painter rises in each of the first 17 frames of its jump; the next 17
// come down the same steps in reverse.
const int JumpRises[17] = {8, 7, 6, 6, 5, 5, 5, 4, 4, 4, 3, 3, 3, 2, 2, 1, 0};
const int JumpFrames = 34;
const int SlowFrames = 110;
const int FrozenFrames = 385;
// The paint lands under the bristle tip, 14 pixels below the body's centre.
const int TipBelowCentre = 14;
// The four bodies move through the same frames.
const int BodyFrames = bitmaps::PinkBrush.frames;
// The constructor passes BodyFrames whichever body it is given, so a body with another count would
// be cut into wrong frames.
static_assert(bitmaps::BlueBrush.frames == BodyFrames &&
                  bitmaps::OrangeBrush.frames == BodyFrames &&
                  bitmaps::GreenBrush.frames == BodyFrames,
              "every painter's body has the same frames");

// The handle and the painter's mark lie above this row of a body frame, the metal band
// and the bristles from it down.
const int HandleRows = 13;

// The frozen and the dry brush are shared pictures, the same brush as the bodies with no
// mark. Each painter makes them its own: its handle and mark (the rows above the metal
// band, from its body frame of the same number) over the iced or dried bristles, and the
// bristles outlined in its paint colour, so a frozen or dry painter is still known at a
// glance. Frame f of `plain` takes body frame f (a one-frame picture takes frame 0).
void wearOwnHandle(Sprite& plain, const Sprite& body, uint8_t colour) {
    Surface* dst = plain.getSurface();
    const Surface* src = body.getSurface();
    if (!dst || !src) return;
    const int w = plain.getWidth(), h = plain.getHeight();
    // The copy works pixel for pixel, so both pictures need the same frame size, and there must be
    // rows below the handle to outline. Otherwise the shared picture stays as it is.
    if (w != body.getWidth() || h != body.getHeight() || h <= HandleRows) return;
    // Frames are stacked downwards, frame f starting at row f * h. The count comes from the plain
    // picture, and the body must have at least as many.
    const int frames = dst->height() / h;
    if (frames * h > src->height()) return;
    const int dstKey = plain.getColourKey(), srcKey = body.getColourKey();
    uint8_t* out = dst->pixels();
    const uint8_t* in = src->pixels();
    for (int f = 0; f < frames; ++f) {
        const int top = f * h;
        for (int y = 0; y < HandleRows; ++y)
            for (int x = 0; x < w; ++x) {
                const uint8_t v = in[(top + y) * src->pitch() + x];
                // The two pictures may use different key colours, so the body's transparent pixels
                // are rewritten as this picture's key; copied as they are, they could show up as
                // solid.
                out[(top + y) * dst->pitch() + x] = v == srcKey ? static_cast<uint8_t>(dstKey) : v;
            }
        // The bristles' edge: the pixels beside the key (or the frame's side).
        auto keyAt = [&](int x, int y) {
            // Beyond the sides and below the last row counts as transparent, so bristles that
            // touch the frame's border are outlined too. This test also keeps the reads inside the
            // frame.
            if (x < 0 || x >= w || y >= h) return true;
            return out[(top + y) * dst->pitch() + x] == dstKey;
        };
        // Edge pixels are marked first and coloured afterwards, so every test sees the picture
        // before any outline. The first bristle row does not look upwards, as the row above it
        // belongs to the handle.
        std::vector<uint8_t> edge(static_cast<size_t>(w * h), 0);
        for (int y = HandleRows; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (!keyAt(x, y) && (keyAt(x - 1, y) || keyAt(x + 1, y) || keyAt(x, y + 1) ||
                                     (y > HandleRows && keyAt(x, y - 1))))
                    edge[y * w + x] = 1;
        for (int y = HandleRows; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (edge[y * w + x]) out[(top + y) * dst->pitch() + x] = colour;
    }
}
}  // namespace

Painter::Painter(SceneContext* owner, int bodyId, int dotId, int bigDotId, int splashId,
                 int tumbleId)
    : Sprite(bodyId, BodyFrames), app(owner) {
    tumble = std::make_unique<Sprite>(tumbleId, 1);
    frozen = std::make_unique<Sprite>(bitmaps::FrozenBrush);
    dry = std::make_unique<Sprite>(bitmaps::DryBrush);
    dot = std::make_unique<Sprite>(dotId, 1);
    bigDot = std::make_unique<Sprite>(bigDotId, 1);
    splash = std::make_unique<Sprite>(splashId, 1);
    bandage = std::make_unique<Sprite>(bitmaps::Bandage);
    mask = std::make_unique<Sprite>(bitmaps::PainterMask);
    shadow = std::make_unique<Sprite>(bitmaps::PainterShadow);
    arrows[0] = std::make_unique<Sprite>(bitmaps::HeadingArrow);
    arrows[1] = std::make_unique<Sprite>(bitmaps::HeadingArrowBlink);
    // The paint colour is whatever index the dot picture has at its centre.
    if (const Surface* s = dot->getSurface()) {
        // Halving gives the centre pixel: a 9 by 9 dot is read at column 4, row 4. If that lies
        // outside the surface, the index stays 0.
        int cx = dot->getWidth() / 2, cy = dot->getHeight() / 2;
        if (cx < s->width() && cy < s->height()) colourIndex_ = s->pixels()[cy * s->pitch() + cx];
    }
    // Has to follow the reading of colourIndex_, which is the outline colour. The body is already
    // loaded, as the Sprite base is built before this constructor runs.
    wearOwnHandle(*frozen, *this, colourIndex_);
    wearOwnHandle(*dry, *this, colourIndex_);
}

Painter::~Painter() = default;

void Painter::setRivals(Painter* a, Painter* b, Painter* c) {
    rivals[0] = a;
    rivals[1] = b;
    rivals[2] = c;
}

// A null canvas leaves the old bounds in place. The others depend on the sizes of the body and the
// dot. With a height of 480, a bottom margin of 10 and a body 40 high, maxY is 480 - 10 - 40 - 14
// = 416.
void Painter::setCanvas(Canvas* c) {
    canvas = c;
    if (!c) return;
    CanvasMargins m = c->margins();
    // The stamp sits 14 below the centre, so the body may hang 14 over the top edge and
    // must stay 14 short of the bottom one for the dot to reach the clip rectangle.
    moveBounds_.minX = m.left;
    moveBounds_.maxX = c->width() - m.right - width;
    moveBounds_.minY = m.top - TipBelowCentre;
    moveBounds_.maxY = c->height() - m.bottom - frameHeight - TipBelowCentre;
    sprayBounds_.minX = m.left + 4;
    // The random draw never reaches the maximum, so 3 here leaves 4 free pixels, the same as on
    // the left. With a width of 100, no margin and a 10-pixel dot, maxX is 87, the largest x drawn
    // is 86, and the dot covers 86 to 95.
    sprayBounds_.maxX = c->width() - m.right - dot->getWidth() - 3;
    sprayBounds_.minY = m.top + 4;
    sprayBounds_.maxY = c->height() - m.bottom - dot->getHeight() - 3;
}

void Painter::resetForRound() {
    restartAnimation();
    turning = 0;
    setCondition(ConditionNormal);
    // setCondition clears the timer but not the height, so a jump cut short by the end of a round
    // has to be grounded here.
    lift_ = 0;
    coverage_ = 0;
    blinkOn = 0;
    reactionDelay_ = 0;
}

void Painter::blink(unsigned counter) {
    animate();
    // Changes every 6 frames: 1 for counters 0 to 5, 0 for 6 to 11, then 1 again. draw() picks the
    // arrow picture by it.
    blinkOn = 1 - static_cast<int>((counter / 6u) % 2u);
}

// Headings count 256 steps to a circle, anticlockwise on the screen, so 4 steps are a 64th of a
// turn.
void Painter::turnLeft() { heading = addDirection(heading, 4); }

void Painter::turnRight() { heading = subDirection(heading, 4); }

void Painter::step() {
    if (kind_ == DISABLED) return;
    Sprite::step();
    // The mask follows before the clamp: this frame's collision test sees the stepped body.
    mask->setPosition(getX(), getY());
}

void Painter::clampToCanvas() {
    if (kind_ == DISABLED) return;
    if (getX() < moveBounds_.minX)
        setX(moveBounds_.minX);
    else if (getX() > moveBounds_.maxX)
        setX(moveBounds_.maxX);
    if (getY() < moveBounds_.minY)
        setY(moveBounds_.minY);
    else if (getY() > moveBounds_.maxY)
        setY(moveBounds_.maxY);
}

void Painter::spawnEffect(int kind) {
    if (effects) effects->spawn(kind, getCentreX(), getCentreY());
}

void Painter::setCondition(int c) {
    condition_ = c;
    // Every change restarts the timer, even to the condition already held: a painter frozen again
    // waits the full time from the start.
    conditionTimer_ = 0;
    switch (c) {
        case ConditionNormal:
            setFrameDelay(3);
            speed = 4.0f;
            break;
        case ConditionFast:
            setFrameDelay(2);
            speed = 6.0f;
            break;
        case ConditionSlow:
            setFrameDelay(4);
            speed = 2.0f;
            break;
        case ConditionFrozen:
            // Only the speed drops to zero; the heading is kept, and steering can still change it.
            speed = 0.0f;
            spawnEffect(EffectBurst);
            break;
        case ConditionDry:
            setFrameDelay(3);
            speed = 3.0f;
            spawnEffect(EffectBurst);
            break;
        case ConditionBigBrush:
            setFrameDelay(3);
            speed = 4.0f;
            break;
        case ConditionBumped: speed = 4.0f; break;
        default: break;
    }
}

// Frame 0 lifts by 8 and the steps add up to a peak of 68 at frame 16. Frames 17 to 33 take the
// same steps off again, ending with 8, so the height is back at 0 when the slow condition begins.
void Painter::jumpStep() {
    int t = conditionTimer_;
    if (t <= 16)
        lift_ += JumpRises[t];
    else if (t < JumpFrames)
        lift_ -= JumpRises[JumpFrames - 1 - t];
    // Stored before the test because setCondition zeroes the timer; the other way round, the slow
    // condition would start at 34 instead of 0.
    conditionTimer_ = t + 1;
    if (conditionTimer_ >= JumpFrames) setCondition(ConditionSlow);
}

// The slow and frozen conditions run out here. Fast, dry and big brush have no limit in this
// switch and last until something else sets a condition; a bump does so by way of the jump and the
// slow spell.
void Painter::updateEffect() {
    if (kind_ == DISABLED) return;
    switch (condition_) {
        case ConditionFast:
            if (++conditionTimer_ % 4 == 0) spawnEffect(EffectSparkle);
            break;
        case ConditionSlow:
            if (++conditionTimer_ >= SlowFrames) setCondition(ConditionNormal);
            break;
        case ConditionFrozen:
            if (++conditionTimer_ >= FrozenFrames) setCondition(ConditionNormal);
            break;
        case ConditionDry: ++conditionTimer_; break;
        case ConditionBigBrush:
            if (++conditionTimer_ % 6 == 0) spawnEffect(EffectRipple);
            break;
        case ConditionBumped: jumpStep(); break;
        default: break;
    }
    // Stands outside the switch, so spraying goes on whatever the condition, even while dry or
    // jumping. A count of 56 gives one dot per frame for 56 frames and a sound on every fourth, 14
    // in all.
    if (sprayCount_ > 0) {
        if (sprayCount_ % 4 == 0) emitSound(soundEvents, app, sounds::Spray);
        sprayDot();
        --sprayCount_;
    }
}

void Painter::collide() {
    if (kind_ == DISABLED || condition_ == ConditionBumped) return;
    for (Painter* r : rivals) {
        if (r == nullptr || r->kind_ == DISABLED || r->condition_ == ConditionBumped) continue;
        // Both the masks and the bodies have to overlap. A rival later in the order has not moved
        // yet this frame, so it is tested where it last stood.
        if (!mask->overlaps(*r->mask) || !overlaps(*r)) continue;
        emitSound(soundEvents, app, sounds::Bump);
        // Swapping the headings sends the two apart: one going 0 and one going 128 each leave the
        // way they came.
        int h = heading;
        heading = r->heading;
        r->heading = h;
        r->setCondition(ConditionBumped);
        setCondition(ConditionBumped);
        // One bump per call is enough, since this painter is now jumping and can meet no other
        // rival until it lands.
        return;
    }
}

// Jumping and frozen painters cannot collect. It only asks; applyItem does the work.
bool Painter::touchesItem() const {
    if (kind_ == DISABLED || condition_ == ConditionBumped || condition_ == ConditionFrozen)
        return false;
    if (item == nullptr || item->type() == ItemNone) return false;
    return mask->overlaps(item->collisionMask()) && overlaps(*item);
}

void Painter::applyItem() {
    if (item == nullptr) return;
    switch (item->type()) {
        case ItemClock:
            // Rivals in mid-jump are passed over, here and for the potion. A new condition would
            // stop jumpStep and leave them hanging at their current height.
            for (Painter* r : rivals)
                if (r && r->kind_ != DISABLED && r->condition_ != ConditionBumped)
                    r->setCondition(ConditionFrozen);
            break;
        case ItemShoe: setCondition(ConditionFast); break;
        case ItemRocket:
            // The splash is stamped where the item lies, not under the painter.
            splash->centreAt(item->getCentreX(), item->getCentreY());
            if (canvas) splash->draw(canvas->surface());
            if (effects) effects->spawn(EffectBlast, item->getCentreX(), item->getCentreY());
            break;
        case ItemRockets: sprayCount_ = 56; break;
        case ItemPotion:
            for (Painter* r : rivals) {
                if (r && r->kind_ != DISABLED && r->condition_ != ConditionBumped) {
                    r->setCondition(ConditionDry);
                    // Staggers the rivals by 0 to 79 frames: steer() heads for no item or nearest
                    // rival until this delay has run down.
                    r->setReactionDelay(random->below(80));
                }
            }
            break;
        case ItemBrushes: setCondition(ConditionBigBrush); break;
        default: break;
    }
    // Comes last because the switch and the rocket's position still need the item; clearing it
    // also keeps it from being collected twice.
    item->setType(ItemNone);
}

// A frozen painter still stamps, over and over on the same spot.
void Painter::paint() {
    if (kind_ == DISABLED || condition_ == ConditionBumped || condition_ == ConditionDry) return;
    if (canvas == nullptr) return;
    Sprite& stamp = condition_ == ConditionBigBrush ? *bigDot : *dot;
    stamp.centreAt(getCentreX(), getCentreY() + TipBelowCentre);
    stamp.draw(canvas->surface());
}

void Painter::sprayDot() {
    // Uses the small dot whatever the condition. Moving it does no harm to paint(), which centres
    // its stamp anew each time. The random source must be set before any spraying.
    int px = random->below(sprayBounds_.maxX - sprayBounds_.minX) + sprayBounds_.minX;
    int py = random->below(sprayBounds_.maxY - sprayBounds_.minY) + sprayBounds_.minY;
    dot->setPosition(px, py);
    if (canvas) dot->draw(canvas->surface());
    if (effects) effects->spawn(EffectPuff, dot->getCentreX(), dot->getCentreY());
}

void Painter::drawShadow(Surface* target) {
    if (kind_ == DISABLED) return;
    // The shadow stays on the ground while the body jumps.
    shadow->centreAt(getCentreX(), getCentreY() + 15);
    shadow->draw(target);
}

void Painter::draw(Surface* target) {
    if (kind_ == DISABLED) return;
    // The jump shifts only the picture. The position itself stays on the ground, which is what the
    // shadow, the masks and the bounds work from.
    int bx = getX(), by = getY() - lift_;
    switch (condition_) {
        case ConditionBumped: tumble->drawAt(bx, by, target); break;
        case ConditionFrozen: frozen->drawAt(bx, by, target); break;
        case ConditionDry:
            // The dry picture has no animation of its own here, so it takes the body's current
            // frame.
            dry->setFrame(frame);
            dry->drawAt(bx, by, target);
            break;
        case ConditionSlow:
            drawAt(bx, by, target);
            // No lift is needed, as a jump is back at 0 before the slow condition starts.
            bandage->centreAt(getCentreX() - 1, getCentreY() + 2);
            bandage->draw(target);
            break;
        default: drawAt(bx, by, target); break;
    }
    if (!arrowVisible) return;
    // 20 pixels ahead of the centre, rising with the jump.
    float ax = static_cast<float>(getCentreX()) + 20.0f * cosOf(heading);
    // Screen rows count downwards, hence the minus: from a centre of (100, 100), heading 0 puts
    // the arrow at (120, 100) and heading 64 at (100, 80).
    float ay = static_cast<float>(getCentreY()) - 20.0f * sinOf(heading);
    Sprite& arrow = blinkOn ? *arrows[0] : *arrows[1];
    arrow.centreAt(roundToInt(ax), roundToInt(ay) - lift_);
    arrow.setFrame(directionToFrame32(heading));
    arrow.draw(target);
}

// Each painter finishes its frame before the next one starts, so index order shows. If painter 0
// bumps painter 2, painter 2 still has its updateEffect to come and begins its jump this frame,
// while painter 0 begins on the next.
void stepPainters(Painter* const painters[4], unsigned counter) {
    for (int i = 0; i < 4; ++i) {
        Painter* p = painters[i];
        if (p == nullptr) continue;
        p->steer(counter);
        p->step();
        p->updateEffect();
        p->clampToCanvas();
        p->collide();
    }
}

// The loop goes on after a hit, so a later painter replaces an earlier one: if 1 and 3 both touch
// the item, 3 gets it.
int findCollector(Painter* const painters[4]) {
    int collector = -1;
    for (int i = 0; i < 4; ++i)
        if (painters[i] && painters[i]->touchesItem()) collector = i;
    return collector;
}

void Painter::save(StateWriter& out) const {
    saveMotion(out);
    // The mask has its own place in the data because step() sets it before the clamp, so at a wall
    // it can differ from the body's.
    out.put(mask->getX());
    out.put(mask->getY());
    const int32_t fields[12] = {kind_,   blinkOn,         arrowVisible, steerTarget_,
                                lift_,   conditionTimer_, wins_,        coverage_,
                                turning, condition_,      sprayCount_,  reactionDelay_};
    out.put(fields);
}

// The order of the twelve values must match save().
void Painter::load(StateReader& in) {
    loadMotion(in);
    const int mx = in.get<int>();
    const int my = in.get<int>();
    mask->setPosition(mx, my);
    int32_t f[12];
    in.get(f);
    kind_ = f[0];
    blinkOn = f[1];
    arrowVisible = f[2];
    steerTarget_ = f[3];
    lift_ = f[4];
    conditionTimer_ = f[5];
    wins_ = f[6];
    coverage_ = f[7];
    turning = f[8];
    // Assigned directly: setCondition would clear the timer just loaded and spawn a burst for a
    // frozen or dry painter.
    condition_ = f[9];
    sprayCount_ = f[10];
    reactionDelay_ = f[11];
}
