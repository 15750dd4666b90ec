// Plays a MIDI file through the SDL backend's sequencer the way the game loops it: every
// TuneEnded restarts the tune. Prints when each pass was reported over, then exits.
// Build and run with tools/measure/loop_gap.sh.
#include <cstdio>
#include <cstdlib>

#include "platform/resources.h"
#include "platform/sdl/sdl_platform.h"

// The probe embeds nothing.
namespace platform {
const EmbeddedResource kEmbeddedResources[1] = {};
const unsigned kEmbeddedResourceCount = 0;
}  // namespace platform

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: sequencer_probe FILE.mid [passes] [pause-at-ms]\n");
        return 2;
    }
    int passes = argc > 2 ? std::atoi(argv[2]) : 3;
    int pauseAt = argc > 3 ? std::atoi(argv[3]) : -1;
    platform::SdlPlatform sdl;
    platform::Sequencer& sequencer = sdl.sequencer();
    platform::Window& window = sdl.window();
    platform::Clock& clock = sdl.clock();
    if (!sequencer.open(argv[1]) || !sequencer.play(true)) {
        std::fprintf(stderr, "cannot play %s\n", argv[1]);
        return 1;
    }
    uint32_t start = clock.milliseconds();
    int ended = 0;
    bool paused = false;
    while (ended < passes) {
        platform::Event event;
        while (window.pollEvent(event)) {
            if (event.kind != platform::EventKind::TuneEnded) continue;
            std::printf("end %d at %u ms\n", ++ended, clock.milliseconds() - start);
            if (ended < passes) sequencer.play(true);
        }
        uint32_t now = clock.milliseconds() - start;
        if (pauseAt >= 0 && !paused && now >= static_cast<uint32_t>(pauseAt)) {
            // A one-second pause: the pass must end one second later than it would have.
            sequencer.stop();
            window.waitEvent(1000);
            while (clock.milliseconds() - start < now + 1000) window.waitEvent(50);
            sequencer.play(false);
            paused = true;
            std::printf("paused at %u ms for 1000 ms\n", now);
        }
        window.waitEvent(40);
    }
    // Let the last note ring into the file, then stop: a close must report nothing.
    uint32_t until = clock.milliseconds() + 500;
    while (clock.milliseconds() < until) window.waitEvent(50);
    sequencer.closeAll();
    platform::Event event;
    int late = 0;
    until = clock.milliseconds() + 300;
    while (clock.milliseconds() < until) {
        while (window.pollEvent(event))
            if (event.kind == platform::EventKind::TuneEnded) ++late;
        window.waitEvent(50);
    }
    std::printf("ends after close: %d\n", late);
    return 0;
}
