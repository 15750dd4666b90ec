#include "platform/sdl/sdl_sequencer.h"

#include <SDL_mixer.h>
#include <fluidsynth.h>
#include <fcntl.h>
#include <malloc.h>
#include <pthread.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/sdl/midi_length.h"
#include "platform/sdl/sdl_mixer_session.h"

namespace platform {

Uint32 SdlSequencer::eventType_ = 0;
Uint32 SdlSequencer::loadEventType_ = 0;

namespace {

// The notes still sounding when a pass ends ring out for at most this long.
const int RingOutSeconds = 4;
const int RenderBlock = 1024;

bool exists(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

std::vector<uint8_t> readFile(const std::string& path) {
    std::vector<uint8_t> bytes;
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return bytes;
    uint8_t block[4096];
    size_t n;
    // A tune is a few kilobytes; anything past a megabyte is not one of ours.
    while ((n = std::fread(block, 1, sizeof block, file)) > 0 && bytes.size() < (1u << 20))
        bytes.insert(bytes.end(), block, block + n);
    std::fclose(file);
    return bytes;
}

std::vector<std::string> splitFonts(const std::string& list) {
    std::vector<std::string> fonts;
    size_t start = 0;
    while (start <= list.size()) {
        size_t end = list.find(';', start);
        std::string one =
            list.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!one.empty()) fonts.push_back(one);
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return fonts;
}

void quietFluidSynth() {
    // FluidSynth's own warnings (an unusual soundfont, a missing preset) are not the
    // player's business; its errors still are.
    fluid_set_log_function(FLUID_WARN, nullptr, nullptr);
    fluid_set_log_function(FLUID_INFO, nullptr, nullptr);
    fluid_set_log_function(FLUID_DBG, nullptr, nullptr);
}

}  // namespace

std::string findSoundFont(std::vector<std::string>* missing) {
    std::string found;
    const char* fromEnvironment = std::getenv("SDL_SOUNDFONTS");
    if (fromEnvironment && *fromEnvironment) {
        for (const std::string& font : splitFonts(fromEnvironment)) {
            if (exists(font))
                found += (found.empty() ? "" : ";") + font;
            else if (missing)
                missing->push_back(font);
        }
        if (!found.empty()) return found;
    }
    static const char* const candidates[] = {
        "/usr/share/sounds/sf2/default-GM.sf2",
        "/usr/share/sounds/sf2/TimGM6mb.sf2",
        "/usr/share/sounds/sf2/FluidR3_GM.sf2",
    };
    for (const char* path : candidates)
        if (exists(path)) return path;
    return std::string();
}

bool soundFontAvailable() { return !findSoundFont().empty(); }

SdlSequencer::SdlSequencer(SdlMixerSession& session) : session_(session) {
    gain_ = SdlMixerSession::Headroom;  // full volume until told
    if (eventType_ == 0) {
        Uint32 type = SDL_RegisterEvents(2);
        if (type != static_cast<Uint32>(-1)) {
            eventType_ = type;
            loadEventType_ = type + 1;
        }
    }
    // The mixer forgets its music hook when the device closes for a pause.
    session_.onReopened([this] {
        if (haveSession_) hook();
    });
}

SdlSequencer::~SdlSequencer() {
    closeAll();
    spare_.reset();
}

void SdlSequencer::hook() { Mix_HookMusic(&SdlSequencer::mixMusic, this); }

void SdlSequencer::mixMusic(void* self, Uint8* stream, int length) {
    static_cast<SdlSequencer*>(self)->mix(reinterpret_cast<int16_t*>(stream), length);
}

// On the mixer's thread: the stream holds silence, the effects come after.
void SdlSequencer::mix(int16_t* out, int bytes) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!tune_ || !playing_) return;
    Tune& tune = *tune_;
    const int frames = bytes / (tune.channels * 2);
    const int64_t rendered = tune.rendered.load(std::memory_order_acquire);
    const int channels = tune.channels;
    const bool audible = gain_ > 0.0f;
    bool ended = false;
    for (int f = 0; f < frames; ++f) {
        if (position_ >= tune.passFrames) {
            position_ = 0;
            ++pass_;
            ended = true;
        }
        if (audible) {
            int16_t* frame = out + static_cast<size_t>(f) * static_cast<size_t>(channels);
            const int64_t at = position_;
            const int64_t ring = tune.passFrames + position_;  // the last pass ringing out
            for (int c = 0; c < channels; ++c) {
                float v = 0.0f;
                if (at < rendered) v += tune.pcm[static_cast<size_t>(at * channels + c)];
                if (pass_ > 0 && ring < rendered)
                    v += tune.pcm[static_cast<size_t>(ring * channels + c)];
                long s = std::lround(v * gain_);
                frame[c] = static_cast<int16_t>(std::clamp(s, -32768L, 32767L));
            }
        }
        ++position_;
    }
    if (ended && eventType_ != 0) {
        SDL_Event event;
        SDL_zero(event);
        event.type = eventType_;
        event.user.code = pass_;
        SDL_PushEvent(&event);
    }
}

bool renderTunePcm(int16_t* pcm, int channels, int64_t passFrames, int64_t capacity,
                   const std::string& fonts, const std::vector<uint8_t>& midi, int rate,
                   const std::function<bool(int64_t)>& progress) {
    quietFluidSynth();
    fluid_settings_t* settings = new_fluid_settings();
    fluid_synth_t* synth = nullptr;
    fluid_player_t* player = nullptr;
    bool ok = settings != nullptr;
    if (ok) {
        fluid_settings_setnum(settings, "synth.sample-rate", rate);
        // Only the instruments the tune plays are read from the soundfont.
        fluid_settings_setint(settings, "synth.dynamic-sample-loading", 1);
        fluid_settings_setint(settings, "synth.lock-memory", 0);
        synth = new_fluid_synth(settings);
        ok = synth != nullptr;
    }
    if (ok) {
        // The level SDL2_mixer 2.6 gives it at full volume (its gain is 1.2 times the
        // volume's share): the tunes as loud as they always were. The game's volume is
        // applied as the PCM is mixed.
        fluid_synth_set_gain(synth, 1.2f);
        // No preset is selected as the font loads (a preset selected is a preset read, and
        // a large font's piano alone is tens of megabytes): the tune's own program changes
        // select what it plays, and the channels that play before any program change get
        // the first preset, as a synthesiser starts.
        int loaded = 0;
        for (const std::string& font : splitFonts(fonts))
            if (fluid_synth_sfload(synth, font.c_str(), 0) != FLUID_FAILED) ++loaded;
        const uint16_t first = midiChannelsOnFirstPreset(midi.data(), midi.size());
        for (int channel = 0; loaded && channel < 16; ++channel) {
            fluid_synth_unset_program(synth, channel);
            if (first & (1u << channel)) fluid_synth_program_change(synth, channel, 0);
        }
        player = loaded ? new_fluid_player(synth) : nullptr;
        ok = player && fluid_player_add_mem(player, midi.data(), midi.size()) == FLUID_OK &&
             fluid_player_play(player) == FLUID_OK;
    }
    std::vector<float> left(RenderBlock), right(RenderBlock);
    int64_t at = 0;
    bool ringing = false;
    int quietBlocks = 0;
    while (ok && at < capacity) {
        if (!ringing && at >= passFrames) {
            // The pass is over: what still sounds rings out, as when the tune restarts.
            fluid_player_stop(player);
            ringing = true;
        }
        int frames = static_cast<int>(std::min<int64_t>(RenderBlock, capacity - at));
        if (!ringing) frames = static_cast<int>(std::min<int64_t>(frames, passFrames - at));
        if (fluid_synth_write_float(synth, frames, left.data(), 0, 1, right.data(), 0, 1) !=
            FLUID_OK) {
            ok = false;
            break;
        }
        float peak = 0.0f;
        int16_t* out = pcm + at * channels;
        for (int i = 0; i < frames; ++i) {
            float l = left[static_cast<size_t>(i)], r = right[static_cast<size_t>(i)];
            peak = std::max(peak, std::max(std::fabs(l), std::fabs(r)));
            auto sample = [](float x) {
                return static_cast<int16_t>(std::clamp(std::lround(x * 32767.0f), -32768L, 32767L));
            };
            if (channels == 1) {
                out[i] = sample(0.5f * (l + r));
            } else {
                out[i * channels] = sample(l);
                out[i * channels + 1] = sample(r);
                for (int c = 2; c < channels; ++c) out[i * channels + c] = 0;
            }
        }
        at += frames;
        if (!progress(at)) break;
        // The ring-out ends when it has fallen below the last bit for a tenth of a second.
        if (ringing && peak < 0.5f / 32768.0f) {
            if (++quietBlocks * RenderBlock >= rate / 10) break;
        } else {
            quietBlocks = 0;
        }
    }
    if (player) delete_fluid_player(player);
    if (synth) delete_fluid_synth(synth);
    if (settings) delete_fluid_settings(settings);
    // What FluidSynth held (the instruments' samples) goes back to the system, not only
    // to the heap: the game's resident memory is what it was before the tune.
    malloc_trim(0);
    return ok;
}

void SdlSequencer::render(std::shared_ptr<Tune> tune, std::string fonts, std::vector<uint8_t> midi,
                          int rate) {
    pthread_setname_np(pthread_self(), "daubrix-tune");  // told apart in measurements
    bool started = false;
    bool ok = renderProcesses_ && renderInProcess(*tune, fonts, rate, started);
    if (!started) {
        // No render process: the tune is rendered here, to the same samples.
        SdlMixerSession::keepOpenMpToOneThread();  // this thread is new to OpenMP too
        ok = renderTunePcm(tune->pcm, tune->channels, tune->passFrames, tune->capacity, fonts, midi,
                           rate, [&tune](int64_t at) {
                               tune->rendered.store(at, std::memory_order_release);
                               return !tune->cancel.load();
                           });
    }
    if (tune->pcmFd >= 0) {
        ::close(tune->pcmFd);  // the mapping keeps the buffer
        tune->pcmFd = -1;
    }
    if (!ok) tune->failed.store(true);
    tune->finished.store(true);
    if (loadEventType_ != 0) {
        SDL_Event event;
        SDL_zero(event);
        event.type = loadEventType_;
        SDL_PushEvent(&event);
    }
}

namespace {

// Where a render process finds its buffer and tells its progress.
const int ChildPcmFd = 3;
const int ChildProgressFd = 4;
const char* const RenderArgument = "--daubrix-render-tune";

bool writeAll(int fd, const void* data, size_t size) {
    const char* at = static_cast<const char*>(data);
    while (size > 0) {
        ssize_t n = ::write(fd, at, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        at += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

// Starts the render process and follows it to its end. `started` says whether it could be
// started at all; the result whether it rendered the whole tune.
bool SdlSequencer::renderInProcess(Tune& tune, const std::string& fonts, int rate, bool& started) {
    started = false;
    int progress[2];
    if (tune.pcmFd < 0 || ::pipe2(progress, O_CLOEXEC) != 0) return false;
    // Kept off the numbers the child's ends take, so that dup2 always makes a copy.
    int pcmFd = ::fcntl(tune.pcmFd, F_DUPFD_CLOEXEC, 10);
    int writeFd = ::fcntl(progress[1], F_DUPFD_CLOEXEC, 10);
    ::close(progress[1]);
    const int readFd = progress[0];
    std::vector<std::string> args = {RenderArgument,
                                     fonts,
                                     tune.path,
                                     std::to_string(rate),
                                     std::to_string(tune.channels),
                                     std::to_string(tune.passFrames),
                                     std::to_string(tune.capacity)};
    std::vector<char*> argv;
    static char self[] = "/proc/self/exe";
    argv.push_back(self);
    for (std::string& arg : args) argv.push_back(&arg[0]);
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attributes);
    bool ready = pcmFd >= 0 && writeFd >= 0 &&
                 posix_spawn_file_actions_adddup2(&actions, pcmFd, ChildPcmFd) == 0 &&
                 posix_spawn_file_actions_adddup2(&actions, writeFd, ChildProgressFd) == 0;
    // The child starts with no signal blocked and every signal at its default, whatever
    // the game does with them.
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    ready =
        ready && posix_spawnattr_setsigmask(&attributes, &none) == 0 &&
        posix_spawnattr_setsigdefault(&attributes, &all) == 0 &&
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF) == 0;
    pid_t child = 0;
    {
        std::lock_guard<std::mutex> lock(tune.childLock);
        if (ready && !tune.cancel.load())
            started = posix_spawn(&child, self, &actions, &attributes, argv.data(), environ) == 0;
        if (started) tune.child = child;
    }
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (pcmFd >= 0) ::close(pcmFd);
    if (writeFd >= 0) ::close(writeFd);  // the child's end only: its death is the end of file
    if (!started) {
        ::close(readFd);
        // Cancelled before it began: nothing to render here either.
        if (tune.cancel.load()) started = true;
        return false;
    }
    // The child writes the frames done after each block, 8 bytes at a time.
    int64_t last = 0;
    unsigned char buffer[8 * 64];
    size_t held = 0;
    for (;;) {
        ssize_t n = ::read(readFd, buffer + held, sizeof buffer - held);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        held += static_cast<size_t>(n);
        size_t whole = held / 8 * 8;
        if (whole > 0) {
            int64_t value;
            std::memcpy(&value, buffer + whole - 8, 8);
            if (value > last && value <= tune.capacity) {
                last = value;
                tune.rendered.store(last, std::memory_order_release);
            }
            std::memmove(buffer, buffer + whole, held - whole);
            held -= whole;
        }
    }
    ::close(readFd);
    {
        std::lock_guard<std::mutex> lock(tune.childLock);
        tune.child = 0;  // not reaped yet, so its number cannot be another's until then
    }
    int status = 0;
    pid_t reaped;
    while ((reaped = ::waitpid(child, &status, 0)) < 0 && errno == EINTR) {
    }
    return reaped == child && WIFEXITED(status) && WEXITSTATUS(status) == 0 && !tune.cancel.load();
}

bool SdlSequencer::renderProcesses_ = false;

int SdlSequencer::renderProcessMain(int argc, char** argv) {
    if (argc < 2 || std::strcmp(argv[1], RenderArgument) != 0) {
        renderProcesses_ = true;
        return -1;
    }
    if (argc != 8) return 2;
    // Nothing of the game's is held here: only the buffer and the progress pipe.
    ::close_range(ChildProgressFd + 1, ~0u, 0);
    // A game that is gone wants no more of its tune.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    std::signal(SIGPIPE, SIG_DFL);
    const std::string fonts = argv[2];
    const std::vector<uint8_t> midi = readFile(argv[3]);
    const int rate = std::atoi(argv[4]);
    const int channels = std::atoi(argv[5]);
    const int64_t passFrames = std::atoll(argv[6]);
    const int64_t capacity = std::atoll(argv[7]);
    if (rate <= 0 || channels <= 0 || passFrames <= 0 || capacity < passFrames) return 2;
    const size_t bytes =
        static_cast<size_t>(capacity) * static_cast<size_t>(channels) * sizeof(int16_t);
    struct stat info;
    if (::fstat(ChildPcmFd, &info) != 0 || static_cast<size_t>(info.st_size) < bytes) return 2;
    void* mapped = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, ChildPcmFd, 0);
    if (mapped == MAP_FAILED) return 2;
    SdlMixerSession::keepOpenMpToOneThread();
    bool told = true;
    bool ok = renderTunePcm(
        static_cast<int16_t*>(mapped), channels, passFrames, capacity, fonts, midi, rate,
        [&told](int64_t at) { return told = writeAll(ChildProgressFd, &at, sizeof at); });
    ::munmap(mapped, bytes);
    return ok && told ? 0 : 1;
}

SdlSequencer::Tune::~Tune() {
    if (pcm) ::munmap(pcm, pcmBytes);
    if (pcmFd >= 0) ::close(pcmFd);
}

void SdlSequencer::stopRenderer() {
    if (!renderer_.joinable()) return;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (tune_) tune_->cancel.store(true);
    }
    if (tune_) {
        std::lock_guard<std::mutex> lock(tune_->childLock);
        if (tune_->child > 0) ::kill(tune_->child, SIGKILL);
    }
    renderer_.join();
}

bool SdlSequencer::open(const std::string& path) {
    closeAll();
    // No soundfont, no music: the game plays on without it.
    std::string fonts = findSoundFont();
    std::vector<uint8_t> bytes = readFile(path);
    if (fonts.empty() || bytes.size() < 4 || bytes[0] != 'M' || bytes[1] != 'T' ||
        bytes[2] != 'h' || bytes[3] != 'd')
        return false;
    uint32_t lengthMs = midiLengthMs(bytes.data(), bytes.size());
    if (lengthMs == 0) return false;  // not a tune that can be timed, so not one to loop
    if (!session_.acquire()) {
        // No sound device (the game has said so): the tune "plays" in silence, so the game
        // goes on as it would with sound.
        silent_ = true;
        return true;
    }
    haveSession_ = true;
    int frequency = 0, channels = 0;
    Uint16 format = 0;
    if (!session_.isSuspended() &&
        (!Mix_QuerySpec(&frequency, &format, &channels) || format != AUDIO_S16SYS)) {
        closeAll();
        return false;
    }
    if (frequency <= 0) frequency = 44100, channels = 2;  // opened while paused: as it will open
    std::shared_ptr<Tune> tune;
    if (spare_ && spare_->path == path && spare_->channels == channels && !spare_->failed) {
        tune = spare_;
    } else {
        spare_.reset();  // one tune in memory at a time
        tune = std::make_shared<Tune>();
        tune->path = path;
        tune->channels = channels;
        tune->passFrames = static_cast<int64_t>(lengthMs) * frequency / 1000;
        tune->capacity = tune->passFrames + static_cast<int64_t>(RingOutSeconds) * frequency;
        // The exact size, allocated once and shared with the render process. A memfd's pages
        // are made resident only as they are written: those a short ring-out never reaches
        // cost nothing.
        tune->pcmBytes =
            static_cast<size_t>(tune->capacity) * static_cast<size_t>(channels) * sizeof(int16_t);
        tune->pcmFd = ::memfd_create("daubrix-tune", MFD_CLOEXEC);
        if (tune->pcmFd >= 0 && ::ftruncate(tune->pcmFd, static_cast<off_t>(tune->pcmBytes)) == 0) {
            void* mapped =
                ::mmap(nullptr, tune->pcmBytes, PROT_READ | PROT_WRITE, MAP_SHARED, tune->pcmFd, 0);
            if (mapped != MAP_FAILED) tune->pcm = static_cast<int16_t*>(mapped);
        }
        if (!tune->pcm) {
            closeAll();
            return false;
        }
        renderer_ =
            std::thread(&SdlSequencer::render, this, tune, fonts, std::move(bytes), frequency);
    }
    {
        std::lock_guard<std::mutex> lock(mutex_);
        tune_ = tune;
        playing_ = false;
        position_ = 0;
        pass_ = 0;
    }
    started_ = false;
    if (session_.isOpen()) hook();
    return true;
}

bool SdlSequencer::takeLoadEvent(const SDL_Event& event) {
    if (loadEventType_ == 0 || event.type != loadEventType_) return false;
    bool done = false;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        done = tune_ && tune_->finished;
    }
    if (done && renderer_.joinable()) renderer_.join();
    return true;
}

bool SdlSequencer::play(bool fromStart) {
    if (silent_) return true;
    std::lock_guard<std::mutex> lock(mutex_);
    if (!tune_ || tune_->failed) return false;
    if (fromStart && restartCovered_ && pass_ == reported_) {
        // The answer to the end just reported: the new pass is already playing.
        restartCovered_ = false;
        playing_ = started_ = true;
        return true;
    }
    restartCovered_ = false;
    if (fromStart || !started_) {
        position_ = 0;
        pass_ = 0;
    }
    playing_ = started_ = true;  // a play while sounding just carries on
    return true;
}

bool SdlSequencer::stop() {
    if (silent_) return true;
    std::lock_guard<std::mutex> lock(mutex_);
    restartCovered_ = false;
    if (!tune_) return false;
    playing_ = false;  // the position stays where it is
    return true;
}

bool SdlSequencer::closeAll() {
    std::shared_ptr<Tune> closing;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        closing = tune_;
        playing_ = false;
    }
    if (haveSession_ && session_.isOpen()) Mix_HookMusic(nullptr, nullptr);
    stopRenderer();
    {
        std::lock_guard<std::mutex> lock(mutex_);
        tune_.reset();
        pass_ = 0;
        position_ = 0;
    }
    restartCovered_ = false;
    started_ = false;
    silent_ = false;
    // A whole tune is kept for the next open of the same file; one cut short is not.
    if (closing && closing->finished && !closing->failed && !closing->cancel) spare_ = closing;
    if (haveSession_) {
        session_.release();
        haveSession_ = false;
    }
    return true;
}

void SdlSequencer::setVolume(int percent) {
    percent = percent < 0 ? 0 : percent > 100 ? 100 : percent;
    // 0 is silence: nothing is mixed at all.
    std::lock_guard<std::mutex> lock(mutex_);
    gain_ = static_cast<float>(percent) / 100.0f * SdlMixerSession::Headroom;
}

bool SdlSequencer::hasInstruments() { return soundFontAvailable(); }

std::string SdlSequencer::instrumentsNote() {
    std::vector<std::string> missing;
    std::string used = findSoundFont(&missing);
    if (missing.empty()) return std::string();
    std::string names;
    for (const std::string& one : missing) names += (names.empty() ? "" : ", ") + one;
    std::string note = "SDL_SOUNDFONTS names " + names +
                       (missing.size() > 1 ? ", which are" : ", which is") + " not there; ";
    if (used.empty()) return note + "no other soundfont is installed either";
    return note + "the tunes use " + used + " instead";
}

bool SdlSequencer::takeEndEvent(const SDL_Event& event) {
    if (eventType_ == 0 || event.type != eventType_) return false;
    std::lock_guard<std::mutex> lock(mutex_);
    // Stale: from a pass before a close, a restart or a stop.
    if (!tune_ || !playing_ || event.user.code != pass_) return false;
    restartCovered_ = true;
    reported_ = pass_;
    return true;
}

}  // namespace platform
