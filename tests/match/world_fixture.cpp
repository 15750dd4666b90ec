/*
 * Sets up a match world for tests and reads back its canvas and sounds. The constructor wires four
 * painters to one random source, sound list, item, effect list and canvas, then resets and places
 * them. Reading the sounds empties the list, so each read covers only what came since the last.
 */
#include "tests/match/world_fixture.h"

#include "assets/resource_names.h"
#include "gfx/direction.h"

World::World(unsigned seed, int kind)
    : game(seed), canvas(&game.app()), item(&game.app()), effects(&game.app()) {
    for (int i = 0; i < 4; ++i) {
        const PainterLook& l = PainterLooks[i];
        owned[i] =
            std::make_unique<Painter>(&game.app(), l.body, l.dot, l.bigDot, l.splash, l.tumble);
        painters[i] = owned[i].get();
    }
    // A second pass, because each painter takes pointers to the other three; painter 1 gets 0, 2
    // and 3.
    for (int i = 0; i < 4; ++i) {
        Painter* r[3];
        for (int j = 0, n = 0; j < 4; ++j)
            if (j != i) r[n++] = painters[j];
        painters[i]->setRivals(r[0], r[1], r[2]);
    }
    random.seed(seed);
    canvas.reset();
    item.setBounds(canvas);
    item.setRandomSource(&random);
    effects.use(&random, &events);
    for (Painter* p : painters) {
        p->setRandomSource(&random);
        p->setSoundEvents(&events);
        p->setMagicItem(&item);
        p->setEffectList(&effects);
        p->setCanvas(&canvas);
        p->setKind(kind);
    }
    // Far apart in the four quarters, as if the round had gone on for a while.
    const int start[4][2] = {{100, 100}, {500, 100}, {100, 320}, {500, 320}};
    for (int i = 0; i < 4; ++i) {
        painters[i]->resetForRound();
        place(i, start[i][0], start[i][1], 0);
    }
    // Seeded again so that numbers drawn during the setup don't shift the sequence a test starts
    // from.
    random.seed(seed);
    game.sounds();
    events.clear();
}

std::vector<int> World::sounds() {
    std::vector<int> heard = events.ids();
    events.clear();
    return heard;
}

void World::place(int i, int x, int y, int heading) {
    Painter& q = p(i);
    float v = q.getSpeed();
    q.setPosition(x, y);
    q.setHeading(-1);
    // With speed 0 the step updates the painter where it stands; its own speed goes back
    // afterwards.
    q.setSpeed(0.0f);
    q.step();
    q.setSpeed(v);
    q.setHeading(heading);
}

void World::putItem(int type, int x, int y) {
    item.setType(type);
    item.placeAt(x, y);
}

// Drains the list whatever the id, so a second count for another id misses these sounds.
int World::countSound(int id) {
    int n = 0;
    for (int s : sounds()) n += s == id ? 1 : 0;
    return n;
}

int World::countOnCanvas(int index, int x0, int y0, int x1, int y1) {
    const Surface* s = canvas.surface();
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) n += s->pixels()[y * s->pitch() + x] == index ? 1 : 0;
    return n;
}

int World::countOutsideClip(int index) {
    // Ends are exclusive: 635 and 443 keep column 634 and row 442 inside, leaving a border of
    // 286720 - 275940 = 10780 pixels.
    return countOnCanvas(index, 0, 0, 640, 448) - countOnCanvas(index, 5, 5, 635, 443);
}

std::unique_ptr<Surface> blankTarget(int w, int h, int index) {
    auto s = std::make_unique<Surface>(w, h);
    s->fill(nullptr, static_cast<uint8_t>(index));
    return s;
}

// Walks the size of a, so b must be at least as large.
int countDifferent(const Surface& a, const Surface& b) {
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            n += a.pixels()[y * a.pitch() + x] != b.pixels()[y * b.pitch() + x] ? 1 : 0;
    return n;
}
