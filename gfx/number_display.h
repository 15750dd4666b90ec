#pragma once
// Fixed-width decimal numbers from a 12-frame digit strip (0-9, minus, point).
#include <memory>

#include "gfx/sprite.h"

class NumberDisplay {
public:
    explicit NumberDisplay(int bitmapId);
    virtual ~NumberDisplay();
    void setTarget(Surface* surface) { target = surface; }
    void setLeadingZeros(int flag) { leadingZeros = flag; }
    int getDigitWidth() const;
    // Covers exactly `positions` places; longer numbers lose their leading digits.
    int drawNumber(int x, int y, unsigned value, int positions);
    int drawPoint(int x, int y);

private:
    std::unique_ptr<Sprite> digits;
    Surface* target = nullptr;
    int leadingZeros = 1;
};
