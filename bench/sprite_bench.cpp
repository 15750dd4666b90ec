// Sprite::overlaps for two 38x40 painters and a keyed Sprite::draw.
#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <vector>

#include "gfx/sprite.h"
#include "platform/resources.h"

namespace {

// Times Sprite's overlap test, from boxes that lie apart to masks that need a full scan, and its
// keyed draw, whole and cut by the screen edge. The mask cases use pictures built in memory, which
// BenchResources serves through the process-wide resource table while it lives; the painter cases
// use the embedded picture 109. A mask case must therefore create the table and add its masks
// before it makes its sprites.
const uint8_t Key = 254;

// Pictures made here, in front of the embedded ones (the real painter 109 among them).
class BenchResources : public platform::ResourceTable {
public:
    BenchResources() { platform::setResourceTable(this); }
    ~BenchResources() override { platform::setResourceTable(nullptr); }
    // Builds an 8-bit bitmap in memory: a 40-byte header, 256 colour entries of 4 bytes, then the
    // pixels from offset 1064. Rows are padded to 4 bytes, so a width of 38 takes 40. The caller
    // passes w * h pixels, top row first.
    void add(int id, int w, int h, const std::vector<uint8_t>& topFirst) {
        const int stride = (w + 3) & ~3;
        std::vector<uint8_t> b(1064 + static_cast<size_t>(stride) * h, 0);
        auto put32 = [&](size_t at, uint32_t v) {
            for (int i = 0; i < 4; ++i) b[at + i] = (v >> (8 * i)) & 0xFF;
        };
        put32(0, 40);
        put32(4, static_cast<uint32_t>(w));
        put32(8, static_cast<uint32_t>(h));
        b[12] = 1;
        b[14] = 8;
        // Bitmap rows are stored bottom up: for 40 rows, row 0 lands in the last one, at 1064 + 39
        // * 40 = 2624.
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                b[1064 + static_cast<size_t>(h - 1 - y) * stride + x] = topFirst[y * w + x];
        bitmaps_[id] = std::move(b);
    }
    bool find(platform::ResourceType type, int id, platform::ResourceData& out) const override {
        auto it = bitmaps_.find(id);
        if (type != platform::ResourceType::Bitmap || it == bitmaps_.end()) {
            // Steps out of the table during the lookup, or findResource would come straight back
            // here without end.
            platform::setResourceTable(nullptr);
            const bool found = platform::findResource(type, id, out);
            platform::setResourceTable(this);
            return found;
        }
        // Lent, not copied: the pointer holds while this object lives and the id is not added
        // again.
        out.data = it->second.data();
        out.size = it->second.size();
        return true;
    }

private:
    std::map<int, std::vector<uint8_t>> bitmaps_;
};

// Two 38x40 masks on the same box whose opaque pixels interleave like a chess board, so
// the scan must test every position; with `shareCorner` both are opaque at the far corner
// (the bottom-right pixel, the last one tested): the worst case that overlaps.
void addMasks(BenchResources& res, bool shareCorner) {
    std::vector<uint8_t> a(38 * 40), b(38 * 40);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 38; ++x) {
            const bool even = (x + y) % 2 == 0;
            a[y * 38 + x] = even ? 10 : Key;
            b[y * 38 + x] = even ? Key : 20;
        }
    a[0] = Key;
    b[0] = Key;
    if (shareCorner) {
        // x + y is 76 here, so only the first mask was opaque; setting the second makes this the
        // one shared pixel.
        a[39 * 38 + 37] = 10;
        b[39 * 38 + 37] = 20;
    } else {
        a[39 * 38 + 37] = Key;
    }
    res.add(800, 38, 40, a);
    res.add(801, 38, 40, b);
}

void BM_OverlapWorstCase(benchmark::State& state) {
    BenchResources res;
    addMasks(res, true);
    Sprite a(800, 1), b(801, 1);
    a.setPosition(100, 100);
    b.setPosition(100, 100);
    if (!a.overlaps(b)) state.SkipWithError("the masks should overlap");
    for (auto _ : state) benchmark::DoNotOptimize(a.overlaps(b));
}

void BM_OverlapFullScanNone(benchmark::State& state) {
    BenchResources res;
    addMasks(res, false);
    Sprite a(800, 1), b(801, 1);
    a.setPosition(100, 100);
    b.setPosition(100, 100);
    if (a.overlaps(b)) state.SkipWithError("the masks should not overlap");
    for (auto _ : state) benchmark::DoNotOptimize(a.overlaps(b));
}

// The game's painter brushes (109, 4 frames of 38x40) whose boxes share the one corner pixel.
void BM_OverlapPaintersCornerBoxes(benchmark::State& state) {
    Sprite a(109, 4), b(109, 4);
    a.setPosition(100, 100);
    // The second box starts on the last column and row of the first: for 38x40, at (137, 139).
    b.setPosition(100 + a.getWidth() - 1, 100 + a.getHeight() - 1);
    for (auto _ : state) benchmark::DoNotOptimize(a.overlaps(b));
}

void BM_OverlapPaintersApart(benchmark::State& state) {
    Sprite a(109, 4), b(109, 4);
    a.setPosition(100, 100);
    b.setPosition(300, 100);
    for (auto _ : state) benchmark::DoNotOptimize(a.overlaps(b));
}

void BM_DrawKeyedPainter(benchmark::State& state) {
    Sprite painter(109, 4);
    Surface back(640, 480);
    painter.setPosition(300, 200);
    painter.setFrame(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        painter.draw(&back);
        benchmark::ClobberMemory();
    }
}

void BM_DrawKeyedPainterOverEdge(benchmark::State& state) {
    Sprite painter(109, 4);
    Surface back(640, 480);
    // Columns 0 to 18 and rows 460 to 479 stay on the surface, a quarter of the 38x40 frame.
    painter.setPosition(-19, 460);
    for (auto _ : state) {
        painter.draw(&back);
        benchmark::ClobberMemory();
    }
}

BENCHMARK(BM_OverlapWorstCase);
BENCHMARK(BM_OverlapFullScanNone);
BENCHMARK(BM_OverlapPaintersCornerBoxes);
BENCHMARK(BM_OverlapPaintersApart);
BENCHMARK(BM_DrawKeyedPainter)->Arg(0)->Arg(2);
BENCHMARK(BM_DrawKeyedPainterOverEdge);

}  // namespace

BENCHMARK_MAIN();
