/*
 * Gives each pad a slot whose index is the player number, and keeps its held buttons, its presses
 * since the last endFrame and its stick there. Events find their slot by the pad's id and are
 * dropped when it has none. read merges the slot into one reading.
 */
#include "input/pad_model.h"

namespace {
uint32_t bit(int control) { return 1u << control; }
}  // namespace

// An empty slot has id -1 and would match a search for -1, so added, control and axis turn
// negative numbers away first.
PadModel::Pad* PadModel::find(int pad) {
    for (Pad& p : players_)
        if (p.id == pad) return &p;
    return nullptr;
}

void PadModel::added(int pad) {
    if (pad < 0 || find(pad)) return;
    for (Pad& p : players_) {
        if (p.id >= 0) continue;
        p = Pad();
        p.id = pad;
        return;
    }
    // A fifth pad plays for nobody.
}

void PadModel::removed(int pad) {
    if (Pad* p = find(pad)) *p = Pad();
}

void PadModel::control(int pad, int control, bool down) {
    Pad* p = pad >= 0 ? find(pad) : nullptr;
    if (!p || control < 0 || control >= platform::PadControlCount) return;
    if (down) {
        p->held |= bit(control);
        if (acquired_) p->latched |= bit(control);
    } else {
        p->held &= ~bit(control);
    }
}

void PadModel::axis(int pad, int axis, int value) {
    Pad* p = pad >= 0 ? find(pad) : nullptr;
    if (!p || axis < 0 || axis > 1) return;
    // Clamping here keeps stored values in range, so read can cast them to unsigned without
    // wrapping.
    if (value < 0) value = 0;
    if (value > platform::PadAxisMax) value = platform::PadAxisMax;
    p->axes[axis] = value;
}

void PadModel::setAcquired(bool acquired) {
    acquired_ = acquired;
    if (!acquired)
        for (Pad& p : players_) p.latched = 0;
}

void PadModel::releaseAll() {
    for (Pad& p : players_) {
        p.held = p.latched = 0;
        p.axes[0] = p.axes[1] = platform::PadAxisCentre;
    }
}

void PadModel::endFrame() {
    for (Pad& p : players_) p.latched = 0;
}

void PadModel::clear() {
    for (Pad& p : players_) p = Pad();
}

bool PadModel::attached(int player) const {
    return player >= 0 && player < Players && players_[player].id >= 0;
}

bool PadModel::read(int player, PadReading& out) const {
    out = PadReading();
    if (!attached(player)) return false;
    const Pad& p = players_[player];
    const uint32_t down = p.held | p.latched;
    out.buttons = down;
    out.x = static_cast<uint32_t>(p.axes[platform::PadAxisX]);
    out.y = static_cast<uint32_t>(p.axes[platform::PadAxisY]);
    // Later tests win, so left and right together read as right, and up and down together as down.
    if (down & bit(platform::PadLeft)) out.x = 0;
    if (down & bit(platform::PadRight)) out.x = platform::PadAxisMax;
    if (down & bit(platform::PadUp)) out.y = 0;
    if (down & bit(platform::PadDown)) out.y = platform::PadAxisMax;
    return true;
}
