// The computer's steering: it only ever changes the heading, by the 4-step turns a human
// gets, or by a target heading that later frames turn to.
#include <cstdlib>

#include "gfx/direction.h"
#include "gfx/random_source.h"
#include "match/magic_item.h"
#include "match/painter.h"
#include "menus/match_settings.h"

void Painter::steer(unsigned counter) {
    if (kind_ != COMPUTER) return;
    if (turning) {
        int h = turnToward(heading, steerTarget_, 4);
        heading = h;
        if (std::abs(h - steerTarget_) <= 2) turning = 0;
        return;
    }
    // Dry painters want to be bumped, so they do not swerve.
    if (condition_ != ConditionDry) {
        int t = findThreat();
        if (t >= 0) {
            turning = 1;
            steerTarget_ = headingAwayFrom(t);
        }
    }
    // Down to 0 and no further: a delay set below 0 is over at once.
    reactionDelay_ = reactionDelay_ - 1 > 0 ? reactionDelay_ - 1 : 0;

    bool haveGoal = false;
    int gx = 0, gy = 0;
    if (item && item->type() != ItemNone && reactionDelay_ == 0) {
        gx = item->getCentreX();
        gy = item->getCentreY();
        haveGoal = true;
    } else if (condition_ == ConditionDry && reactionDelay_ == 0) {
        int r = nearestRival();
        if (r < 0) return;
        gx = rivals[r]->getCentreX();
        gy = rivals[r]->getCentreY();
        haveGoal = true;
    }
    if (haveGoal) {
        int d = directionTo(getCentreX(), getCentreY(), gx, gy);
        int diff = wrapDirection(d - heading);
        if (diff > 10 && diff <= 128)
            turnLeft();
        else if (diff > 128 && diff < 246)
            turnRight();
        return;
    }

    // At a wall: turn to the reflected heading spread by up to 8 steps, unless already
    // running along that wall.
    int px = getX(), py = getY();
    if ((px <= moveBounds_.minX || px >= moveBounds_.maxX) && heading != 64 && heading != 192) {
        turning = 1;
        steerTarget_ = wrapDirection(mirrorDirectionX(heading) + 4 * random->below(5) - 8);
        return;
    }
    if ((py <= moveBounds_.minY || py >= moveBounds_.maxY) && heading != 0 && heading != 128) {
        turning = 1;
        steerTarget_ = wrapDirection(mirrorDirectionY(heading) + 4 * random->below(5) - 8);
        return;
    }

    // Weave: left 6, right 12, left 6 — no net change over 24 frames.
    unsigned q = (counter / 6u) % 4u;
    if (q == 0 || q == 3)
        turnLeft();
    else
        turnRight();
}

int Painter::findThreat() const {
    double best = 1000000.0;
    int result = -1;
    int cx = getCentreX(), cy = getCentreY();
    for (int i = 0; i < 3; ++i) {
        const Painter* r = rivals[i];
        if (r == nullptr || r->kind_ == DISABLED) continue;
        double d = distanceBetween(cx, cy, r->getCentreX(), r->getCentreY());
        if (d < 80.0 && d < best) {
            best = d;
            result = i;
            continue;
        }
        int dir = directionTo(cx, cy, r->getCentreX(), r->getCentreY());
        int lo = wrapDirection(heading - 32);
        int hi = wrapDirection(heading + 32);
        bool ahead = hi > lo ? (dir >= lo && dir <= hi) : (dir <= hi || dir >= lo);
        if (ahead && d < 130.0 && d < best) {
            best = d;
            result = i;
        }
    }
    return result;
}

int Painter::headingAwayFrom(int i) const {
    const Painter* r = rivals[i];
    int dir = directionTo(getCentreX(), getCentreY(), r->getCentreX(), r->getCentreY());
    int diff = wrapDirection(dir - heading);
    return diff > 128 ? addDirection(heading, 12) : subDirection(heading, 12);
}

int Painter::nearestRival() const {
    double best = 1000000.0;
    int result = -1;
    for (int i = 0; i < 3; ++i) {
        const Painter* r = rivals[i];
        if (r == nullptr || r->kind_ == DISABLED) continue;
        double d = distanceBetween(getCentreX(), getCentreY(), r->getCentreX(), r->getCentreY());
        if (d < best) {
            best = d;
            result = i;
        }
    }
    return result;
}
