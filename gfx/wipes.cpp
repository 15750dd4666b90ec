/*
 * Blacks out part of a surface according to a percentage, either from the top and bottom edges or
 * as stripes in 40-pixel cells. Each call works from the percentage alone and does not restore
 * pixels, so a wipe is drawn over a fresh picture or with a growing percentage.
 */
#include "gfx/wipes.h"

namespace {

int clampPercent(int percent) { return percent < 0 ? 0 : (percent > 100 ? 100 : percent); }

bool fillBlack(platform::Surface* surface, const platform::Rect* r) { return surface->fill(r, 0); }

}  // namespace

bool bandWipe(platform::Surface* surface, int percent) {
    percent = clampPercent(percent);
    if (!surface) return false;
    const int width = surface->width(), height = surface->height();
    // Full cover skips the formula, which falls short at 100: for height 480 it gives 239 rows a
    // side, leaving two uncovered.
    if (percent == 100) return fillBlack(surface, nullptr);
    if (percent == 0) return true;
    // (percent x 0.01f) x height x 0.5f, formed in extended precision and truncated.
    const int c =
        static_cast<int>(static_cast<long double>(percent) * static_cast<long double>(0.01f) *
                         height * static_cast<long double>(0.5f));
    const platform::Rect top{0, 0, width, c};
    if (!fillBlack(surface, &top)) return false;
    const platform::Rect bottom{0, height - c, width, height};
    return fillBlack(surface, &bottom);
}

bool blindsWipe(platform::Surface* surface, int percent) {
    percent = clampPercent(percent);
    if (!surface) return false;
    const int width = surface->width(), height = surface->height();
    if (percent == 100) return fillBlack(surface, nullptr);
    if (percent == 0 || width / 40 == 0) return true;
    // w is percent hundredths of 40: 50 gives 20 and an offset of 10, so the first stripe covers
    // columns 10 to 29. Columns after the last whole cell stay uncovered until 100.
    const int w = (2 * percent) / 5;
    const int offset = (40 - w) / 2;
    bool result = true;
    for (int k = 0; k < width / 40; ++k) {
        const platform::Rect stripe{40 * k + offset, 0, 40 * k + offset + w, height};
        result = fillBlack(surface, &stripe);
    }
    return result;
}
