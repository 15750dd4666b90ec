/*
 * Works in directions of 256 steps per turn: finds them from screen points, turns and mirrors
 * them, and converts them to frame numbers, sines and cosines. buildDirectionTables must run
 * before sinOf and cosOf, which read zeros from the tables until then.
 */
#include "gfx/direction.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

float sin256[256];
float cos256[256];

namespace {

const double Pi = 3.14159265358979323846;

// round(v * 100000) * 0.00001, the rounding half away from zero.
float toFiveDecimals(double v) {
    double scaled = v * 100000.0;
    double rounded = scaled >= 0 ? std::floor(scaled + 0.5) : -std::floor(-scaled + 0.5);
    return static_cast<float>(rounded * 0.00001);
}

}  // namespace

void buildDirectionTables() {
    for (int i = 0; i < 256; ++i) {
        const double angle = i * 2.0 * Pi / 256.0;
        sin256[i] = toFiveDecimals(std::sin(angle));
        cos256[i] = toFiveDecimals(std::cos(angle));
    }
}

float sinOf(int d) { return d < 0 ? 0.0f : sin256[d & 0xFF]; }

float cosOf(int d) { return d < 0 ? 0.0f : cos256[d & 0xFF]; }

int wrapDirection(int d) {
    int r = d % 256;
    return r < 0 ? r + 256 : r;
}

// The remainder keeps its sign, so d + delta must not be negative: 250 + 10 gives 4.
int addDirection(int d, int delta) { return d == -1 ? -1 : (d + delta) % 256; }

int subDirection(int d, int delta) { return d == -1 ? -1 : (d - delta + 256) % 256; }

// 128 - d, plus a full turn to stay positive: 0 becomes 128, 64 stays 64.
int mirrorDirectionX(int d) { return d == -1 ? -1 : (384 - d) % 256; }

int mirrorDirectionY(int d) { return d == -1 ? -1 : (256 - d) % 256; }

int turnToward(int d, int target, int step) {
    if (d == target) return d;
    const int up = wrapDirection(target - d);
    const int down = wrapDirection(d - target);
    // From 250 to 4, up is 10 and down 246, so it adds; a tie of 128 subtracts. The step is not
    // cut short at the target.
    return up < down ? addDirection(d, step) : subDirection(d, step);
}

int directionTo(int x1, int y1, int x2, int y2) {
    double angle = std::atan2(static_cast<double>(y1 - y2), static_cast<double>(x2 - x1));
    if (angle < 0) angle += 2.0 * Pi;
    // Half a step, so that the cut to int below rounds to the nearest direction.
    angle += Pi / 256.0;
    if (angle >= 2.0 * Pi) angle -= 2.0 * Pi;
    return static_cast<int>(angle * 128.0 / Pi);
}

// 252 / 8 = 31.5 rounds to 32, which wraps to frame 0.
int directionToFrame32(int d) { return d == -1 ? -1 : roundToInt(d * 0.125) % 32; }

double distanceBetween(int x1, int y1, int x2, int y2) {
    const int dx = std::abs(x1 - x2);
    const int dy = std::abs(y1 - y2);
    // The squares are summed in 32-bit ints, as the game did (wrapping past 2^31).
    const int32_t sum = static_cast<int32_t>(static_cast<uint32_t>(dx) * static_cast<uint32_t>(dx) +
                                             static_cast<uint32_t>(dy) * static_cast<uint32_t>(dy));
    return std::sqrt(static_cast<double>(sum));
}

int roundToInt(double v) { return v >= 0 ? static_cast<int>(v + 0.5) : static_cast<int>(v - 0.5); }
