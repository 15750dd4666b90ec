// The match world alone: one frame of play with four computer painters close together,
// an item lying on the canvas and effects running; and a painter's single stamp.
#include <benchmark/benchmark.h>

#include <memory>

#include "app/game_app.h"
#include "bench/bench_game.h"
#include "gfx/direction.h"
#include "gfx/display.h"
#include "gfx/random_source.h"
#include "match/canvas.h"
#include "match/effect_list.h"
#include "match/magic_item.h"
#include "match/painter.h"
#include "match/sound_events.h"
#include "menus/match_settings.h"
#include "platform/headless/headless_platform.h"

namespace {

// Times match code on a headless platform by building a whole world once per benchmark call and
// driving it by hand. The constructor boots the app, makes the canvas, item, effects and painters
// from it, links them by raw pointers and starts a round. One benchmark then runs blink, step,
// collector check, paint and effects in that order, the other repeats one painter's paint. Setup
// and teardown stay outside the timed loops.
struct BenchWorld {
    BenchDataDir dataDir;
    platform::HeadlessPlatform platform;
    std::unique_ptr<GameApp> app;
    std::unique_ptr<Canvas> canvas;
    std::unique_ptr<MagicItem> item;
    std::unique_ptr<EffectList> effects;
    std::unique_ptr<Painter> owned[4];
    Painter* painters[4] = {};
    RandomSource random{7};
    SoundEvents sounds;

    BenchWorld() {
        app = std::make_unique<GameApp>(platform);
        bootForBench(*app, 7);
        canvas = std::make_unique<Canvas>(app.get());
        item = std::make_unique<MagicItem>(app.get());
        effects = std::make_unique<EffectList>(app.get());
        effects->use(&random, &sounds);
        for (int i = 0; i < 4; ++i) {
            const PainterLook& l = PainterLooks[i];
            owned[i] =
                std::make_unique<Painter>(app.get(), l.body, l.dot, l.bigDot, l.splash, l.tumble);
            painters[i] = owned[i].get();
        }
        // Needs its own pass: while the first loop runs, the later entries of painters are still
        // null.
        for (int i = 0; i < 4; ++i) {
            Painter* r[3];
            // n moves on only for the others, so r is filled exactly: for i = 1 it holds painters
            // 0, 2 and 3.
            for (int j = 0, n = 0; j < 4; ++j)
                if (j != i) r[n++] = painters[j];
            painters[i]->setRivals(r[0], r[1], r[2]);
        }
        canvas->reset();
        item->setBounds(*canvas);
        item->setRandomSource(&random);
        for (Painter* p : painters) {
            p->setRandomSource(&random);
            p->setSoundEvents(&sounds);
            p->setMagicItem(item.get());
            p->setEffectList(effects.get());
            p->setCanvas(canvas.get());
            p->setKind(COMPUTER);
        }
        startRound();
    }

    ~BenchWorld() {
        // Members would be destroyed only after this body, too late for shutDown, so they are
        // released by hand: painters first, as they point at the rest, and the app last.
        owned[0].reset(), owned[1].reset(), owned[2].reset(), owned[3].reset();
        effects.reset();
        item.reset();
        canvas.reset();
        shutDown(*app, nullptr);
        app.reset();
    }

    // As a battle round starts: 40 pixels out from the centre along the diagonals, with
    // the rockets' spray and a fast and a big-brush painter keeping effects going.
    void startRound() {
        const int headings[4] = {96, 32, 160, 224};
        for (int i = 0; i < 4; ++i) {
            Painter* p = painters[i];
            p->centreAt(320, 212);
            p->setHeading(headings[i]);
            // Speed 40 lets the single step below cover the whole 40 pixels.
            p->setSpeed(40.0f);
            p->step();
            p->resetForRound();
        }
        painters[1]->setCondition(ConditionFast);
        painters[2]->setCondition(ConditionBigBrush);
        item->setType(ItemShoe);
        item->placeAt(300, 330);
        // All painters share this one item, so it turns into rockets just for applyItem and then
        // back into the shoe left lying.
        item->setType(ItemRockets);
        painters[3]->applyItem();
        item->setType(ItemShoe);
        effects->spawn(EffectBlast, 320, 212);
    }
};

void BM_WorldFrame(benchmark::State& state) {
    BenchWorld w;
    unsigned counter = 0;
    for (auto _ : state) {
        for (Painter* p : w.painters) p->blink(counter);
        stepPainters(w.painters, counter);
        // Keeps the unused result alive, so the compiler cannot drop the search.
        benchmark::DoNotOptimize(findCollector(w.painters));
        for (Painter* p : w.painters) p->paint();
        w.effects->update();
        // Restarts after frames 120, 240 and so on, inside the timing, so its cost is spread over
        // 120 frames.
        if (++counter % 120 == 0) w.startRound();  // keep them close and the effects busy
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_WorldFrame);

void BM_PainterStamp(benchmark::State& state) {
    BenchWorld w;
    Painter& p = *w.painters[0];
    // Argument 0 times the normal brush, 1 the big one.
    p.setCondition(state.range(0) ? ConditionBigBrush : ConditionNormal);
    for (auto _ : state) {
        p.paint();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PainterStamp)->Arg(0)->Arg(1);

}  // namespace

BENCHMARK_MAIN();
