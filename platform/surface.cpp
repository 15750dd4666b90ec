#include "platform/surface.h"

#include <emmintrin.h>
#if defined(__x86_64__) || defined(__i386__)
// AVX2 exists only on x86; elsewhere (WebAssembly's SIMD behind the SSE2 intrinsics) the
// keyed spans keep to the 16-byte path.
#define DAUBRIX_AVX2 1
#include <immintrin.h>
#endif

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace platform {

// What a keyed source looks like, worked out once when it is first blitted keyed and
// again only after its pixels were written or its key changed. Each row keeps the
// columns between its first and last opaque pixel, and a choice: a list of opaque spans
// (solid shapes: the copies touch no transparent byte and read no destination byte), or
// the select (scattered transparency: 16 pixels at a time, whatever the picture).
class BlitPlan {
public:
    struct Row {
        int lo = 0, hi = 0;            // opaque pixels lie in [lo, hi); lo == hi: none
        int firstSpan = 0, spans = 0;  // into `spans`; none: select
    };
    struct Span {
        int start, end;
    };

    BlitPlan(const Surface& s, int key);

    int key;
    std::vector<Row> rows;
    std::vector<Span> spans;
};

namespace {

// A span costs about as much as this many 16-pixel select steps (loop, clipping and the
// length dispatch), measured with bench/blit_bench.
const int SpanOverhead = 3;

BlitPlan::Row planRow(const uint8_t* p, int width, uint8_t key,
                      std::vector<BlitPlan::Span>& spans) {
    BlitPlan::Row row;
    const size_t first = spans.size();
    int opaque = 0;
    for (int x = 0; x < width;) {
        while (x < width && p[x] == key) ++x;
        if (x == width) break;
        const int start = x;
        while (x < width && p[x] != key) ++x;
        spans.push_back(BlitPlan::Span{start, x});
        opaque += x - start;
    }
    const int runs = static_cast<int>(spans.size() - first);
    if (runs == 0) return row;  // lo == hi: nothing to draw
    row.lo = spans[first].start;
    row.hi = spans.back().end;
    const int selectCost = (row.hi - row.lo + 15) / 16 * 2;  // two loads and a store a step
    const int spanCost = runs * SpanOverhead + (opaque + 15) / 16;
    if (spanCost <= selectCost) {
        row.firstSpan = static_cast<int>(first);
        row.spans = runs;
    } else {
        spans.resize(first);
    }
    return row;
}

}  // namespace

BlitPlan::BlitPlan(const Surface& s, int k) : key(k) {
    rows.resize(s.height());
    for (int y = 0; y < s.height(); ++y)
        rows[y] = planRow(s.pixels() + static_cast<size_t>(y) * s.pitch(), s.width(),
                          static_cast<uint8_t>(k), spans);
}

namespace {

int roundPitch(int width) { return (std::max(width, 0) + 15) & ~15; }

Rect intersect(const Rect& a, const Rect& b) {
    Rect r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
           std::min(a.bottom, b.bottom)};
    if (r.empty()) r = Rect{};
    return r;
}

inline __m128i load16(const uint8_t* p) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}
inline void store16(uint8_t* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }
inline __m128i load8(const uint8_t* p) {
    return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p));
}
inline void store8(uint8_t* p, __m128i v) { _mm_storel_epi64(reinterpret_cast<__m128i*>(p), v); }

// K 16-byte moves from the front and K from the back: any length from 16 (K - 1) + 1 to
// 32 K, with every load before the stores.
template <int K>
inline void copyEnds(uint8_t* d, const uint8_t* s, int n) {
    __m128i front[K], back[K];
    for (int i = 0; i < K; ++i) {
        front[i] = load16(s + 16 * i);
        back[i] = load16(s + n - 16 * (i + 1));
    }
    for (int i = 0; i < K; ++i) {
        store16(d + 16 * i, front[i]);
        store16(d + n - 16 * (i + 1), back[i]);
    }
}

// n bytes without a call and without a loop below 257 bytes: the length picks one size
// class (a branch that a picture's gently changing row lengths keep well predicted), and
// each class moves 16 bytes at a time from both ends, overlapping in the middle.
inline void copyBytes(uint8_t* d, const uint8_t* s, int n) {
    if (n <= 32) {
        if (n >= 16) {
            copyEnds<1>(d, s, n);
        } else if (n >= 8) {
            const __m128i a = load8(s), b = load8(s + n - 8);
            store8(d, a);
            store8(d + n - 8, b);
        } else if (n >= 4) {
            uint32_t a, b;
            std::memcpy(&a, s, 4);
            std::memcpy(&b, s + n - 4, 4);
            std::memcpy(d, &a, 4);
            std::memcpy(d + n - 4, &b, 4);
        } else if (n > 0) {
            const uint8_t a = s[0], b = s[n >> 1], c = s[n - 1];
            d[0] = a;
            d[n >> 1] = b;
            d[n - 1] = c;
        }
        return;
    }
    switch ((n + 31) >> 5) {
        case 2: copyEnds<2>(d, s, n); break;
        case 3: copyEnds<3>(d, s, n); break;
        case 4: copyEnds<4>(d, s, n); break;
        case 5: copyEnds<5>(d, s, n); break;
        case 6: copyEnds<6>(d, s, n); break;
        case 7: copyEnds<7>(d, s, n); break;
        case 8: copyEnds<8>(d, s, n); break;
        default: std::memcpy(d, s, n); break;
    }
}

inline __m128i select16(__m128i s, __m128i d, __m128i key) {
    const __m128i transparent = _mm_cmpeq_epi8(s, key);
    return _mm_or_si128(_mm_and_si128(transparent, d), _mm_andnot_si128(transparent, s));
}

// dst[i] = src[i] unless src[i] is the key, for n bytes. Every destination byte that a step
// reads is read before any step writes (a load from bytes just stored stalls the store
// forwarding), and overlapping steps agree: each gives src or the old dst for its bytes.
inline void selectBytes(uint8_t* d, const uint8_t* s, int n, __m128i key) {
    if (n <= 32) {
        if (n >= 16) {
            const __m128i d0 = load16(d), d1 = load16(d + n - 16);
            const __m128i r0 = select16(load16(s), d0, key),
                          r1 = select16(load16(s + n - 16), d1, key);
            store16(d, r0);
            store16(d + n - 16, r1);
        } else if (n >= 8) {
            const __m128i d0 = load8(d), d1 = load8(d + n - 8);
            const __m128i r0 = select16(load8(s), d0, key),
                          r1 = select16(load8(s + n - 8), d1, key);
            store8(d, r0);
            store8(d + n - 8, r1);
        } else {
            const uint8_t k = static_cast<uint8_t>(_mm_cvtsi128_si32(key));
            for (int i = 0; i < n; ++i)
                if (s[i] != k) d[i] = s[i];
        }
    } else if (n <= 48) {
        const __m128i d0 = load16(d), d1 = load16(d + 16), d2 = load16(d + n - 16);
        const __m128i r0 = select16(load16(s), d0, key), r1 = select16(load16(s + 16), d1, key),
                      r2 = select16(load16(s + n - 16), d2, key);
        store16(d, r0);
        store16(d + 16, r1);
        store16(d + n - 16, r2);
    } else if (n <= 64) {
        const __m128i d0 = load16(d), d1 = load16(d + 16), d2 = load16(d + 32),
                      d3 = load16(d + n - 16);
        const __m128i r0 = select16(load16(s), d0, key), r1 = select16(load16(s + 16), d1, key),
                      r2 = select16(load16(s + 32), d2, key),
                      r3 = select16(load16(s + n - 16), d3, key);
        store16(d, r0);
        store16(d + 16, r1);
        store16(d + 32, r2);
        store16(d + n - 16, r3);
    } else {
        // The last step first, from the old destination; then the rest in order.
        const __m128i last = select16(load16(s + n - 16), load16(d + n - 16), key);
        int i = 0;
        for (; i + 16 < n; i += 16) store16(d + i, select16(load16(s + i), load16(d + i), key));
        store16(d + n - 16, last);
    }
}

// Where destination column (or row) v of the mapped rectangle samples the source: the
// pixel whose centre is nearest, ((2 (v - d0) + 1) sw) / (2 dw), stepped without division.
class Sampler {
public:
    Sampler(int dstStart, int dstSize, int srcStart, int srcSize, int first)
        : den_(2 * static_cast<int64_t>(dstSize)) {
        const int64_t num = (2 * (static_cast<int64_t>(first) - dstStart) + 1) * srcSize;
        q_ = srcStart + num / den_;
        r_ = num % den_;
        const int64_t step = 2 * static_cast<int64_t>(srcSize);
        stepQ_ = step / den_;
        stepR_ = step % den_;
    }
    int value() const { return static_cast<int>(q_); }
    void next() {
        q_ += stepQ_;
        r_ += stepR_;
        if (r_ >= den_) {
            r_ -= den_;
            ++q_;
        }
    }

private:
    int64_t den_, q_, r_, stepQ_, stepR_;
};

// The rows of one keyed blit without stretching.
struct KeyedRows {
    const BlitPlan::Row* rows;  // the first visible source row's
    const BlitPlan::Span* spans;
    uint8_t* drow;        // drow[c] is the destination of source column c
    const uint8_t* srow;  // the first visible source row
    size_t dpitch, spitch;
    int h, sx, sxEnd;  // visible source columns [sx, sxEnd)
    bool wholeWidth;   // sx == 0 and sxEnd the source's width: no span needs cutting
    __m128i key;
};

// One body for both instruction sets; COPY is the span copy of that set.
#define DAUBRIX_KEYED_ROWS(COPY)                                                              \
    uint8_t* drow = job.drow;                                                                 \
    const uint8_t* srow = job.srow;                                                           \
    if (job.wholeWidth) {                                                                     \
        for (int y = 0; y < job.h; ++y, drow += job.dpitch, srow += job.spitch) {             \
            const BlitPlan::Row& row = job.rows[y];                                           \
            if (row.spans) {                                                                  \
                for (const BlitPlan::Span *p = job.spans + row.firstSpan, *e = p + row.spans; \
                     p < e; ++p)                                                              \
                    COPY(drow + p->start, srow + p->start, p->end - p->start);                \
            } else if (row.lo < row.hi) {                                                     \
                selectBytes(drow + row.lo, srow + row.lo, row.hi - row.lo, job.key);          \
            }                                                                                 \
        }                                                                                     \
        return;                                                                               \
    }                                                                                         \
    for (int y = 0; y < job.h; ++y, drow += job.dpitch, srow += job.spitch) {                 \
        const BlitPlan::Row& row = job.rows[y];                                               \
        const int lo = std::max(row.lo, job.sx), hi = std::min(row.hi, job.sxEnd);            \
        if (lo >= hi) continue;                                                               \
        if (row.spans == 0) {                                                                 \
            selectBytes(drow + lo, srow + lo, hi - lo, job.key);                              \
            continue;                                                                         \
        }                                                                                     \
        for (const BlitPlan::Span *p = job.spans + row.firstSpan, *e = p + row.spans; p < e;  \
             ++p) {                                                                           \
            const int a = std::max(p->start, lo), b = std::min(p->end, hi);                   \
            if (a < b) COPY(drow + a, srow + a, b - a);                                       \
        }                                                                                     \
    }

void keyedRowsSse2(const KeyedRows& job) { DAUBRIX_KEYED_ROWS(copyBytes) }

#if DAUBRIX_AVX2
// Where the processor has AVX2 the spans move 32 bytes at a time: half the stores, and a
// span longer than 32 bytes takes one loop whatever its length, so rows of varying length
// (a splash disc's edge) cost no mispredicted size dispatch.
__attribute__((target("avx2"))) inline __m256i load32(const uint8_t* p) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}
__attribute__((target("avx2"))) inline void store32(uint8_t* p, __m256i v) {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v);
}

__attribute__((target("avx2"))) inline void copyBytesAvx2(uint8_t* d, const uint8_t* s, int n) {
    if (n <= 32) {
        copyBytes(d, s, n);
        return;
    }
    // Whole 32-byte blocks from the front, then one more that ends exactly at the span's
    // end (overlapping the last block): one loop whatever the length, no size classes.
    const __m256i last = load32(s + n - 32);
    for (int i = 0; i < n - 32; i += 32) store32(d + i, load32(s + i));
    store32(d + n - 32, last);
}

__attribute__((target("avx2"))) void keyedRowsAvx2(const KeyedRows& job) {
    DAUBRIX_KEYED_ROWS(copyBytesAvx2)
}

const bool cpuHasAvx2 = __builtin_cpu_supports("avx2");
#else
const bool cpuHasAvx2 = false;
void keyedRowsAvx2(const KeyedRows& job) { keyedRowsSse2(job); }
#endif

#undef DAUBRIX_KEYED_ROWS

// DAUBRIX_NO_AVX2 in the environment keeps to SSE2.
bool haveAvx2 = cpuHasAvx2 && !std::getenv("DAUBRIX_NO_AVX2");

}  // namespace

bool allowAvx2(bool allow) {
    const bool before = haveAvx2;
    haveAvx2 = allow && cpuHasAvx2;
    return before;
}

Surface::Surface(int width, int height)
    : width_(std::max(width, 0)), height_(std::max(height, 0)), pitch_(roundPitch(width)) {
    // 16 spare bytes at the end and rows padded to 16: whole 16-byte loads from any row stay
    // inside the block.
    const size_t bytes = static_cast<size_t>(pitch_) * height_ + 16;
    pixels_ = static_cast<uint8_t*>(std::aligned_alloc(16, (bytes + 15) & ~size_t{15}));
    std::memset(pixels_, 0, bytes);
    clip_ = Rect{0, 0, width_, height_};
}

Surface::~Surface() { std::free(pixels_); }

uint8_t* Surface::pixels() {
    planStale_ = true;
    return pixels_;
}

void Surface::setClip(const Rect& clip) { clip_ = intersect(clip, Rect{0, 0, width_, height_}); }

void Surface::clearClip() { clip_ = Rect{0, 0, width_, height_}; }

void Surface::setColourKey(int index) { colourKey_ = (index < 0 || index > 255) ? -1 : index; }

bool Surface::blit(const Rect& dstRect, const Surface& src, const Rect& srcRect, bool keyed) {
    if (srcRect.left < 0 || srcRect.top < 0 || srcRect.right > src.width_ ||
        srcRect.bottom > src.height_ || srcRect.right < srcRect.left ||
        srcRect.bottom < srcRect.top)
        return false;
    if (srcRect.empty() || dstRect.empty()) return true;
    const Rect vis = intersect(dstRect, clip_);
    if (vis.empty()) return true;
    const int key = keyed ? src.colourKey_ : -1;
    planStale_ = true;  // this surface's own pixels change: its plan, if it has one, is old

    if (&src == this) {
        // A blit of a surface onto itself reads from a copy of the source rectangle.
        Surface copy(srcRect.width(), srcRect.height());
        copy.colourKey_ = colourKey_;
        for (int y = 0; y < srcRect.height(); ++y)
            std::memcpy(copy.pixels_ + static_cast<size_t>(y) * copy.pitch_,
                        pixels_ + static_cast<size_t>(srcRect.top + y) * pitch_ + srcRect.left,
                        srcRect.width());
        return blit(dstRect, copy, Rect{0, 0, srcRect.width(), srcRect.height()}, keyed);
    }

    const int w = vis.width(), h = vis.height();
    const size_t dpitch = pitch_, spitch = src.pitch_;
    uint8_t* drow = pixels_ + vis.top * dpitch + vis.left;

    if (dstRect.width() == srcRect.width() && dstRect.height() == srcRect.height()) {
        const int sx = srcRect.left + (vis.left - dstRect.left);
        const int sy = srcRect.top + (vis.top - dstRect.top);
        const uint8_t* srow = src.pixels_ + sy * spitch + sx;
        if (key < 0) {
            if (w == width_ && w == src.width_ && dpitch == spitch) {
                std::memcpy(drow, srow, static_cast<size_t>(h) * dpitch - (dpitch - w));
            } else if (w >= 256) {
                for (int y = 0; y < h; ++y, drow += dpitch, srow += spitch)
                    std::memcpy(drow, srow, w);
            } else {
                for (int y = 0; y < h; ++y, drow += dpitch, srow += spitch)
                    copyBytes(drow, srow, w);
            }
            return true;
        }
        if (src.planStale_ || !src.plan_ || src.plan_->key != key) {
            src.plan_ = std::make_unique<BlitPlan>(src, key);
            src.planStale_ = false;
            ++src.planBuilds_;
        }
        const BlitPlan& plan = *src.plan_;
        const KeyedRows job{plan.rows.data() + sy,
                            plan.spans.data(),
                            drow - sx,
                            srow - sx,
                            dpitch,
                            spitch,
                            h,
                            sx,
                            sx + w,
                            sx == 0 && sx + w == src.width_,
                            _mm_set1_epi8(static_cast<char>(key))};
        if (haveAvx2)
            keyedRowsAvx2(job);
        else
            keyedRowsSse2(job);
        return true;
    }

    // Stretched: each source row that is sampled is scaled once into a row buffer (for
    // the visible columns only), then copied or selected into every destination row that
    // samples it.
    thread_local std::vector<int> columns;
    thread_local std::vector<uint8_t> scaled;
    columns.resize(w);
    scaled.resize(static_cast<size_t>(w) + 16);
    Sampler sxs(dstRect.left, dstRect.width(), srcRect.left, srcRect.width(), vis.left);
    for (int i = 0; i < w; ++i, sxs.next()) columns[i] = sxs.value();
    Sampler sys(dstRect.top, dstRect.height(), srcRect.top, srcRect.height(), vis.top);
    int built = -1;
    uint8_t* buf = scaled.data();
    const int* cols = columns.data();
    for (int y = 0; y < h; ++y, drow += dpitch, sys.next()) {
        const int sy = sys.value();
        if (sy != built) {
            const uint8_t* srow = src.pixels_ + sy * spitch;
            for (int i = 0; i < w; ++i) buf[i] = srow[cols[i]];
            built = sy;
        }
        if (key < 0)
            copyBytes(drow, buf, w);
        else
            selectBytes(drow, buf, w, _mm_set1_epi8(static_cast<char>(key)));
    }
    return true;
}

bool Surface::fill(const Rect* r, uint8_t index) {
    const Rect area = r ? intersect(*r, clip_) : clip_;
    if (area.empty()) return true;
    planStale_ = true;
    uint8_t* row = pixels_ + static_cast<size_t>(area.top) * pitch_ + area.left;
    if (area.width() == width_ && pitch_ == width_) {
        std::memset(row, index, static_cast<size_t>(area.height()) * pitch_);
        return true;
    }
    for (int y = area.top; y < area.bottom; ++y, row += pitch_)
        std::memset(row, index, area.width());
    return true;
}

}  // namespace platform
