/*
 * Prints a number as text and draws its digits one by one with a single strip sprite,
 * right-aligned in a fixed count of places; without a target nothing is drawn and x comes back
 * unchanged.
 */
#include "gfx/number_display.h"

#include <cstdio>
#include <cstring>

namespace {
const int DigitFrames = 12;
const int PointFrame = 11;
}  // namespace

NumberDisplay::NumberDisplay(int bitmapId)
    : digits(std::make_unique<Sprite>(bitmapId, DigitFrames)) {}

NumberDisplay::~NumberDisplay() = default;

int NumberDisplay::getDigitWidth() const { return digits ? digits->getWidth() : 0; }

int NumberDisplay::drawNumber(int x, int y, unsigned value, int positions) {
    if (!target) return x;
    const int digitWidth = getDigitWidth();
    char text[16];
    std::snprintf(text, sizeof text, "%u", value);
    const int len = static_cast<int>(std::strlen(text));
    for (int i = len; i < positions; ++i) {
        // Without leading zeros the empty places still move x, so the number stays right-aligned.
        if (leadingZeros) {
            digits->setFrame(0);
            digits->setPosition(x, y);
            digits->draw(target);
        }
        x += digitWidth;
    }
    for (int i = 0; i < len; ++i) {
        // 12345 in 3 places skips 1 and 2 and draws 345.
        if (len - i > positions) continue;
        digits->setFrame(text[i] - '0');
        digits->setPosition(x, y);
        digits->draw(target);
        x += digitWidth;
    }
    return x;
}

int NumberDisplay::drawPoint(int x, int y) {
    if (!target) return x;
    digits->setFrame(PointFrame);
    digits->setPosition(x, y);
    digits->draw(target);
    return x + getDigitWidth();
}
