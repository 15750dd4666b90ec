#include "platform/scaler.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace platform {
namespace {

// The largest rectangle of the frame's aspect inside the output, centred. Rounded to the
// nearest pixel: the limiting side is exact, so the other never passes the output's edge.
Rect fitted(int frameWidth, int frameHeight, int outWidth, int outHeight) {
    int64_t w, h;
    if (static_cast<int64_t>(outWidth) * frameHeight <=
        static_cast<int64_t>(outHeight) * frameWidth) {
        w = outWidth;
        h = (2 * w * frameHeight + frameWidth) / (2 * static_cast<int64_t>(frameWidth));
    } else {
        h = outHeight;
        w = (2 * h * frameWidth + frameHeight) / (2 * static_cast<int64_t>(frameHeight));
    }
    w = std::max<int64_t>(1, std::min<int64_t>(w, outWidth));
    h = std::max<int64_t>(1, std::min<int64_t>(h, outHeight));
    return centred(static_cast<int>(w), static_cast<int>(h), outWidth, outHeight);
}

}  // namespace

Rect centred(int width, int height, int outWidth, int outHeight) {
    Rect r;
    r.left = (outWidth - width) / 2;
    r.top = (outHeight - height) / 2;
    r.right = r.left + width;
    r.bottom = r.top + height;
    return r;
}

ScaleLayout scaleLayout(ScaleMode mode, int frameWidth, int frameHeight, int outWidth,
                        int outHeight) {
    ScaleLayout layout;
    if (frameWidth <= 0 || frameHeight <= 0 || outWidth <= 0 || outHeight <= 0) return layout;
    const int whole = std::min(outWidth / frameWidth, outHeight / frameHeight);
    if (mode == ScaleMode::Integer && whole >= 1) {
        layout.picture = centred(whole * frameWidth, whole * frameHeight, outWidth, outHeight);
        layout.factor = whole;
        return layout;
    }
    layout.picture = fitted(frameWidth, frameHeight, outWidth, outHeight);
    const int w = layout.picture.width(), h = layout.picture.height();
    layout.factor = std::max(1, std::min(w / frameWidth, h / frameHeight));
    // Nearest goes straight to the size; below the frame's own size the other two can only
    // scale down smoothly.
    layout.smooth = mode != ScaleMode::Nearest &&
                    (w != layout.factor * frameWidth || h != layout.factor * frameHeight);
    return layout;
}

void FrameScaler::configure(ScaleMode mode, int frameWidth, int frameHeight, int outWidth,
                            int outHeight) {
    if (configured_ && mode == mode_ && frameWidth == frameWidth_ && frameHeight == frameHeight_ &&
        outWidth == outWidth_ && outHeight == outHeight_)
        return;
    configured_ = true;
    mode_ = mode;
    frameWidth_ = frameWidth;
    frameHeight_ = frameHeight;
    outWidth_ = outWidth;
    outHeight_ = outHeight;
    layout_ = scaleLayout(mode, frameWidth, frameHeight, outWidth, outHeight);
    const int w = layout_.picture.width(), h = layout_.picture.height();
    // One pixel more than a row: the smooth step's four-at-a-time path reads the right-hand
    // neighbour of the last pixel too (with weight 0, so it never shows).
    line_.assign(static_cast<size_t>(std::max(frameWidth, 0)) + 1, 0);
    if (layout_.picture.empty()) return;
    if (layout_.smooth) {
        buildSmooth(across_, frameWidth, w, layout_.factor);
        // The weights across, four 16-bit lanes a pixel (one per byte), ready to multiply.
        acrossLanes_.assign(static_cast<size_t>(w) * 4 + 8, 0);
        for (int x = 0; x < w; ++x)
            for (int lane = 0; lane < 4; ++lane)
                acrossLanes_[static_cast<size_t>(x) * 4 + lane] =
                    across_.weight[static_cast<size_t>(x)];
        buildSmooth(down_, frameHeight, h, layout_.factor);
        for (auto& row : scaled_) row.assign(static_cast<size_t>(w), 0);
    } else {
        buildNearest(columns_, frameWidth, w);
        buildNearest(rows_, frameHeight, h);
    }
}

// Sampled at pixel centres, as the 8-bit blitter stretches.
void FrameScaler::buildNearest(std::vector<int>& map, int source, int destination) {
    map.resize(static_cast<size_t>(destination));
    for (int i = 0; i < destination; ++i)
        map[static_cast<size_t>(i)] =
            static_cast<int>((2LL * i + 1) * source / (2LL * destination));
}

// A smooth scale of the frame already blown up by the whole factor: each destination pixel
// centre falls somewhere in that larger picture, between two of its pixels. Where both
// come from the same frame pixel there is nothing to blend, so only the seams between
// frame pixels are blended, each over one or two destination pixels.
void FrameScaler::buildSmooth(Axis& axis, int source, int destination, int factor) {
    axis.index.resize(static_cast<size_t>(destination));
    axis.weight.resize(static_cast<size_t>(destination));
    const int64_t larger = static_cast<int64_t>(source) * factor;
    for (int i = 0; i < destination; ++i) {
        // Position in the larger picture, in 256ths of its pixels, less half a pixel.
        const int64_t at = ((2LL * i + 1) * larger * 256) / (2LL * destination) - 128;
        int64_t pixel = at >= 0 ? at / 256 : -1;
        int weight = at >= 0 ? static_cast<int>(at % 256) : 0;
        if (pixel < 0) pixel = 0;
        if (pixel >= larger - 1) {
            pixel = larger - 1;
            weight = 0;
        }
        const int from = static_cast<int>(pixel / factor);
        const int to = static_cast<int>((pixel + 1) / factor);
        if (from == to) weight = 0;
        axis.index[static_cast<size_t>(i)] = from;
        axis.weight[static_cast<size_t>(i)] = static_cast<uint16_t>(weight);
    }
}

void FrameScaler::scale(const Surface& frame, const uint32_t palette[256], uint32_t* out,
                        int outPitchPixels) {
    if (!configured_ || layout_.picture.empty() || frame.width() != frameWidth_ ||
        frame.height() != frameHeight_)
        return;
    uint32_t* origin =
        out + static_cast<size_t>(layout_.picture.top) * outPitchPixels + layout_.picture.left;
    const Span all{0, 0, layout_.picture.width(), layout_.picture.height()};
    if (layout_.smooth)
        scaleSmooth(frame, palette, origin, outPitchPixels, all);
    else
        scaleNearest(frame, palette, origin, outPitchPixels, all);
}

namespace {

// The first of 0..count-1 for which test holds (count when none); test never holds for
// one and not for a later one.
template <class Test>
int firstWhere(int count, Test test) {
    int low = 0, high = count;
    while (low < high) {
        const int middle = low + (high - low) / 2;
        if (test(middle))
            high = middle;
        else
            low = middle + 1;
    }
    return low;
}

}  // namespace

// An output pixel is made from its source pixel and, when it is blended, the next one: it
// belongs to the span when the later of the two is at or after the source's start and the
// first is before its end. Both only grow along an axis, so each end is a binary search.
FrameScaler::Span FrameScaler::spanOf(const Rect& source) const {
    Span span{0, 0, 0, 0};
    if (!configured_ || layout_.picture.empty()) return span;
    const int x0 = std::max(source.left, 0), x1 = std::min(source.right, frameWidth_);
    const int y0 = std::max(source.top, 0), y1 = std::min(source.bottom, frameHeight_);
    if (x0 >= x1 || y0 >= y1) return span;
    const int w = layout_.picture.width(), h = layout_.picture.height();
    if (layout_.smooth) {
        const auto last = [](const Axis& a, int i) {
            return a.index[static_cast<size_t>(i)] +
                   (a.weight[static_cast<size_t>(i)] != 0 ? 1 : 0);
        };
        span.left = firstWhere(w, [&](int i) { return last(across_, i) >= x0; });
        span.right =
            firstWhere(w, [&](int i) { return across_.index[static_cast<size_t>(i)] >= x1; });
        span.top = firstWhere(h, [&](int i) { return last(down_, i) >= y0; });
        span.bottom =
            firstWhere(h, [&](int i) { return down_.index[static_cast<size_t>(i)] >= y1; });
    } else {
        span.left = firstWhere(w, [&](int i) { return columns_[static_cast<size_t>(i)] >= x0; });
        span.right = firstWhere(w, [&](int i) { return columns_[static_cast<size_t>(i)] >= x1; });
        span.top = firstWhere(h, [&](int i) { return rows_[static_cast<size_t>(i)] >= y0; });
        span.bottom = firstWhere(h, [&](int i) { return rows_[static_cast<size_t>(i)] >= y1; });
    }
    if (span.left >= span.right || span.top >= span.bottom) span = Span{0, 0, 0, 0};
    return span;
}

Rect FrameScaler::reach(const Rect& source) const {
    const Span span = spanOf(source);
    if (span.left >= span.right) return Rect{};
    return Rect{layout_.picture.left + span.left, layout_.picture.top + span.top,
                layout_.picture.left + span.right, layout_.picture.top + span.bottom};
}

void FrameScaler::scalePart(const Surface& frame, const uint32_t palette[256], const Rect& source,
                            uint32_t* at, int outPitchPixels) {
    if (!configured_ || layout_.picture.empty() || frame.width() != frameWidth_ ||
        frame.height() != frameHeight_)
        return;
    const Span span = spanOf(source);
    if (span.left >= span.right) return;
    if (layout_.smooth)
        scaleSmooth(frame, palette, at, outPitchPixels, span);
    else
        scaleNearest(frame, palette, at, outPitchPixels, span);
}

namespace {

void throughPalette(const uint8_t* s, const uint32_t palette[256], uint32_t* d, int width) {
    int x = 0;
    for (; x + 4 <= width; x += 4) {
        const uint32_t a0 = palette[s[x]], a1 = palette[s[x + 1]], a2 = palette[s[x + 2]],
                       a3 = palette[s[x + 3]];
        d[x] = a0;
        d[x + 1] = a1;
        d[x + 2] = a2;
        d[x + 3] = a3;
    }
    for (; x < width; ++x) d[x] = palette[s[x]];
}

// Each source pixel `factor` times: a whole factor needs no column table.
void repeated(const uint8_t* s, const uint32_t palette[256], uint32_t* d, int width, int factor) {
    switch (factor) {
        case 1: throughPalette(s, palette, d, width); return;
        case 2:
            for (int x = 0; x < width; ++x) {
                const uint32_t v = palette[s[x]];
                d[2 * x] = v;
                d[2 * x + 1] = v;
            }
            return;
        case 3:
            for (int x = 0; x < width; ++x) {
                const uint32_t v = palette[s[x]];
                d[3 * x] = v;
                d[3 * x + 1] = v;
                d[3 * x + 2] = v;
            }
            return;
        default:
            for (int x = 0; x < width; ++x) {
                const uint32_t v = palette[s[x]];
                std::fill(d + static_cast<size_t>(x) * factor,
                          d + static_cast<size_t>(x + 1) * factor, v);
            }
    }
}

// a + (b - a) * weight / 256 in each of the four bytes, two bytes at a time.
inline uint32_t blend(uint32_t a, uint32_t b, uint32_t weight) {
    const uint32_t keep = 256 - weight;
    const uint32_t rb = ((a & 0x00FF00FFu) * keep + (b & 0x00FF00FFu) * weight) >> 8 & 0x00FF00FFu;
    const uint32_t ag =
        (((a >> 8) & 0x00FF00FFu) * keep + ((b >> 8) & 0x00FF00FFu) * weight) & 0xFF00FF00u;
    return rb | ag;
}

void blendRows(const uint32_t* a, const uint32_t* b, uint32_t* d, int width, uint32_t weight) {
    int x = 0;
#ifdef __SSE2__
    const __m128i zero = _mm_setzero_si128();
    const __m128i wb = _mm_set1_epi16(static_cast<short>(weight));
    const __m128i wa = _mm_set1_epi16(static_cast<short>(256 - weight));
    for (; x + 4 <= width; x += 4) {
        const __m128i pa = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + x));
        const __m128i pb = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + x));
        // Each byte times at most 256 fits in 16 bits, and so does the sum: the weights add to 256.
        const __m128i lo =
            _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(pa, zero), wa),
                                         _mm_mullo_epi16(_mm_unpacklo_epi8(pb, zero), wb)),
                           8);
        const __m128i hi =
            _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(pa, zero), wa),
                                         _mm_mullo_epi16(_mm_unpackhi_epi8(pb, zero), wb)),
                           8);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + x), _mm_packus_epi16(lo, hi));
    }
#endif
    for (; x < width; ++x) d[x] = blend(a[x], b[x], weight);
}

}  // namespace

void FrameScaler::scaleNearest(const Surface& frame, const uint32_t palette[256], uint32_t* out,
                               int pitch, const Span& span) {
    const int w = span.right - span.left;
    const bool whole = layout_.picture.width() == layout_.factor * frameWidth_;
    const uint8_t* src = frame.pixels();
    // The source columns the span is made from.
    const int first = columns_[static_cast<size_t>(span.left)];
    const int end = columns_[static_cast<size_t>(span.right - 1)] + 1;
    int previous = -1;
    uint32_t* last = nullptr;
    for (int y = span.top; y < span.bottom; ++y) {
        uint32_t* d = out + static_cast<size_t>(y - span.top) * pitch;
        const int row = rows_[static_cast<size_t>(y)];
        // A row the same as the one above it is a copy of that one.
        if (row == previous) {
            std::memcpy(d, last, static_cast<size_t>(w) * sizeof(uint32_t));
            continue;
        }
        const uint8_t* s = src + static_cast<size_t>(row) * frame.pitch();
        if (whole) {
            // Output column span.left is where source column first starts.
            repeated(s + first, palette, d, end - first, layout_.factor);
        } else {
            throughPalette(s + first, palette, line_.data() + first, end - first);
            const uint32_t* l = line_.data();
            const int* columns = columns_.data() + span.left;
            for (int x = 0; x < w; ++x) d[x] = l[columns[x]];
        }
        previous = row;
        last = d;
    }
}

const uint32_t* FrameScaler::smoothRow(const Surface& frame, const uint32_t palette[256], int row,
                                       const Span& span) {
    const int slot = row & 1;
    uint32_t* d = scaled_[slot].data();
    if (scaledRow_[slot] == row) return d;
    const int* index = across_.index.data();
    const uint16_t* weight = across_.weight.data();
    // The source columns the span is made from, the right-hand neighbours included.
    const int first = index[span.left];
    const int end = std::min(frameWidth_, index[span.right - 1] + 2);
    throughPalette(frame.pixels() + static_cast<size_t>(row) * frame.pitch() + first, palette,
                   line_.data() + first, end - first);
    const uint32_t* l = line_.data();
    const int w = span.right;
    int x = span.left;
#ifdef __SSE2__
    // Four pixels a step: the eight neighbours gathered, then blended as the rows are, each
    // pixel by its own weight (a pure pixel has weight 0 and comes out unchanged, whatever
    // its neighbour holds).
    const __m128i zero = _mm_setzero_si128();
    const __m128i whole = _mm_set1_epi16(256);
    for (; x + 4 <= w; x += 4) {
        const int i0 = index[x], i1 = index[x + 1], i2 = index[x + 2], i3 = index[x + 3];
        const __m128i pa = _mm_set_epi32(static_cast<int>(l[i3]), static_cast<int>(l[i2]),
                                         static_cast<int>(l[i1]), static_cast<int>(l[i0]));
        const __m128i pb = _mm_set_epi32(static_cast<int>(l[i3 + 1]), static_cast<int>(l[i2 + 1]),
                                         static_cast<int>(l[i1 + 1]), static_cast<int>(l[i0 + 1]));
        const __m128i wlo = _mm_loadu_si128(
            reinterpret_cast<const __m128i*>(&acrossLanes_[static_cast<size_t>(x) * 4]));
        const __m128i whi = _mm_loadu_si128(
            reinterpret_cast<const __m128i*>(&acrossLanes_[static_cast<size_t>(x) * 4 + 8]));
        const __m128i lo = _mm_srli_epi16(
            _mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(pa, zero), _mm_sub_epi16(whole, wlo)),
                          _mm_mullo_epi16(_mm_unpacklo_epi8(pb, zero), wlo)),
            8);
        const __m128i hi = _mm_srli_epi16(
            _mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(pa, zero), _mm_sub_epi16(whole, whi)),
                          _mm_mullo_epi16(_mm_unpackhi_epi8(pb, zero), whi)),
            8);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + x), _mm_packus_epi16(lo, hi));
    }
#endif
    for (; x < w; ++x) {
        const int i = index[x];
        d[x] = weight[x] ? blend(l[i], l[i + 1], weight[x]) : l[i];
    }
    scaledRow_[slot] = row;
    return d;
}

void FrameScaler::scaleSmooth(const Surface& frame, const uint32_t palette[256], uint32_t* out,
                              int pitch, const Span& span) {
    const int w = span.right - span.left;
    scaledRow_[0] = scaledRow_[1] = -1;  // a new frame, or other columns of it
    for (int y = span.top; y < span.bottom; ++y) {
        uint32_t* d = out + static_cast<size_t>(y - span.top) * pitch;
        const int row = down_.index[static_cast<size_t>(y)];
        const uint16_t weight = down_.weight[static_cast<size_t>(y)];
        const uint32_t* a = smoothRow(frame, palette, row, span) + span.left;
        if (weight == 0) {
            std::memcpy(d, a, static_cast<size_t>(w) * sizeof(uint32_t));
            continue;
        }
        const uint32_t* b = smoothRow(frame, palette, row + 1, span) + span.left;
        blendRows(a, b, d, w, weight);
    }
}

}  // namespace platform
