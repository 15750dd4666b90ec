#include "audio/music_player.h"

#include <cstring>

#include "platform/os.h"

namespace {

// The old open command had to fit in 256 characters with the path quoted in it; a
// path that would not have fitted is refused, so every copy of the game plays the same.
const unsigned OpenCommandFrame = sizeof("open \"\" type sequencer alias MUSIC") - 1;
const unsigned CommandBudget = 256;

bool fitsCommand(const GameString& path) {
    return path.length() + OpenCommandFrame < CommandBudget;
}

bool isFile(const GameString& path) { return platform::isRegularFile(path.text()); }

}  // namespace

namespace MusicPlayer {

int openAndPlay(platform::Sequencer& sequencer, const GameString& path) {
    if (path.length() == 0 || !fitsCommand(path)) return 0;
    if (!sequencer.closeAll()) return 0;
    if (!sequencer.open(path.text())) return 0;
    return sequencer.play(true) ? 1 : 0;
}

int pause(platform::Sequencer& sequencer) { return sequencer.stop() ? 1 : 0; }

int resume(platform::Sequencer& sequencer) { return sequencer.play(false) ? 1 : 0; }

int closeAll(platform::Sequencer& sequencer) { return sequencer.closeAll() ? 1 : 0; }

int restart(platform::Sequencer& sequencer) { return sequencer.play(true) ? 1 : 0; }

}  // namespace MusicPlayer

const char* tuneFileName(int tune) {
    switch (tune) {
        case 1: return "Music01.mid";
        case 2: return "Music02.mid";
        case 3: return "Music03.mid";
        default: return nullptr;
    }
}

GameString tunePath(const char* fileName) {
    if (!fileName || !*fileName) return GameString();
    GameString folder = executableDirectory();
    const GameString candidates[] = {
        concat(folder, GameString(fileName)),
        concat(concat(folder, GameString("../share/daubrix/")), GameString(fileName)),
    };
    for (const GameString& path : candidates)
        if (fitsCommand(path) && isFile(path)) return path;
    return GameString();
}
