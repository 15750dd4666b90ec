#include "platform/web/web_platform.h"

#include <emscripten.h>
#include <dirent.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <vector>

#include "platform/convert.h"
#include "platform/frame_changes.h"
#include "platform/registry_file.h"
#include "platform/sdl/midi_length.h"

// clang-format off
// The page's half. Each call is a thin step into web_backend.js (Module.web).
EM_JS(int, web_draws_indexed, (int pitch, int width), { return Module.web.drawsIndexed(pitch, width) ? 1 : 0; });
EM_JS(void, web_present_indexed, (const uint8_t* pixels, int pitch, int width, int height, const uint32_t* palette), {
    Module.web.presentIndexed(HEAPU8, pixels, pitch, width, height, palette);
});
// parts: count rectangles of the frame that changed, four numbers each (left, top, width,
// height); null for the whole frame.
EM_JS(void, web_present, (const uint32_t* pixels, int width, int height, const int32_t* parts, int count), {
    Module.web.present(HEAPU8, pixels, width, height, parts ? HEAP32.subarray(parts >> 2, (parts >> 2) + 4 * count) : null);
});
EM_JS(void, web_message, (const char* caption, const char* text), {
    Module.web.message(UTF8ToString(caption), UTF8ToString(text));
});
EM_JS(void, web_show_cursor, (int show), { Module.web.showCursor(!!show); });
EM_JS(void, web_hide, (void), { Module.web.hide(); });
EM_JS(void, web_set_title, (const char* title), { Module.web.setTitle(UTF8ToString(title)); });
EM_JS(void, web_offer_file, (const char* name, const uint8_t* bytes, int size), {
    Module.web.offerFile(UTF8ToString(name), HEAPU8.slice(bytes, bytes + size));
});
EM_JS(void, web_effects_volume, (int percent), { Module.web.setEffectsVolume(percent); });
EM_JS(void, web_music_volume, (int percent), { Module.web.setMusicVolume(percent); });
EM_JS(int, web_sound_open, (void), { return Module.web.soundOpen() ? 1 : 0; });
EM_JS(void, web_sound_close, (void), { Module.web.soundClose(); });
EM_JS(void, web_create_voice, (int voice, const uint8_t* samples, int count), {
    Module.web.createVoice(voice, HEAPU8.subarray(samples, samples + count));
});
EM_JS(void, web_destroy_voice, (int voice), { Module.web.destroyVoice(voice); });
EM_JS(void, web_play_voice, (int voice), { Module.web.playVoice(voice); });
EM_JS(void, web_stop_voice, (int voice), { Module.web.stopVoice(voice); });
EM_JS(int, web_tune_open, (const char* name, int lengthMs), {
    return Module.web.tuneOpen(UTF8ToString(name), lengthMs) ? 1 : 0;
});
EM_JS(void, web_tune_play, (int fromStart), { Module.web.tunePlay(!!fromStart); });
EM_JS(void, web_tune_stop, (void), { Module.web.tuneStop(); });
EM_JS(void, web_tune_close, (void), { Module.web.tuneClose(); });
EM_JS(int, web_single_instance, (void), { return Module.web.singleInstance() ? 1 : 0; });
EM_JS(void, web_set_live, (int live), { Module.web.setLive(!!live); });
EM_JS(void, web_poll_pads, (void), { Module.web.pollPads(); });
EM_JS(void, web_input_open, (int open), { Module.web.inputOpen(!!open); });
EM_JS(void, web_platform_made, (void* platform), { Module.web.platformMade(platform); });
EM_JS(char*, web_load_file, (const char* name), {
    var text = Module.web.loadFile(UTF8ToString(name));
    if (text === null) return 0;
    var size = lengthBytesUTF8(text) + 1;
    var out = _malloc(size);
    stringToUTF8(text, out, size);
    return out;
});
EM_JS(void, web_store_file, (const char* name, const char* text), {
    Module.web.storeFile(UTF8ToString(name), UTF8ToString(text));
});
EM_JS(char*, web_storage_key, (const char* name), {
    var key = Module.web.storageKey(UTF8ToString(name));
    var size = lengthBytesUTF8(key) + 1;
    var out = _malloc(size);
    stringToUTF8(key, out, size);
    return out;
});
// Replays are bytes: the page keeps them base64-coded, each under its own key.
EM_JS(char*, web_stored_names, (const char* prefix), {
    var names = Module.web.storedNames(UTF8ToString(prefix)).join("\n");
    var size = lengthBytesUTF8(names) + 1;
    var out = _malloc(size);
    stringToUTF8(names, out, size);
    return out;
});
EM_JS(int, web_store_bytes, (const char* name, const uint8_t* bytes, int size), {
    return Module.web.storeBytes(UTF8ToString(name), HEAPU8.subarray(bytes, bytes + size)) ? 1 : 0;
});
EM_JS(uint8_t*, web_load_bytes, (const char* name, int* size), {
    var bytes = Module.web.loadBytes(UTF8ToString(name));
    if (bytes === null) return 0;
    var out = _malloc(bytes.length + 1);
    HEAPU8.set(bytes, out);
    HEAP32[size >> 2] = bytes.length;
    return out;
});
EM_JS(void, web_remove_stored, (const char* name), { Module.web.removeStored(UTF8ToString(name)); });
// clang-format on

namespace platform {

namespace {

// Where the game's files are in the memory file system.
const char* const DataFolder = "/daubrix";
// The files kept in the browser's storage between visits: the ranking table and the
// settings the options screen writes.
const char* const StoredNames[] = {"registry.reg", "daubrix.conf"};
const char* const RegistryName = StoredNames[0];
const int StoredCount = 2;
// The replays the game keeps, as on disk: the data folder's replays/.
const char* const ReplayFolder = "/daubrix/replays";
const char* const ReplayPrefix = "replays/";

std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> out;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        if (end > at) out.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    return out;
}

std::vector<std::string> storedReplayNames() {
    char* names = web_stored_names(ReplayPrefix);
    std::vector<std::string> out = splitLines(names ? names : "");
    std::free(names);
    return out;
}

std::string fileNameOf(const std::string& path) {
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Leaves out untouched when the file cannot be opened; an empty file gives an empty string and
// true.
bool readFile(const std::string& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::stringstream all;
    all << in.rdbuf();
    out = all.str();
    return true;
}

}  // namespace

struct WebPlatform::State {
    uint64_t clockUs = 0;
    std::deque<Event> events;
    bool inputOpen = false;
    bool frameOpen = false;
    int width = 0, height = 0;
    uint32_t palette[256] = {};  // RGBA bytes in memory order, as ImageData holds them
    bool paletteChanged = true;  // not yet handed to the page's renderer
    std::vector<uint32_t> rgba;
    // What changed since the page was last handed a frame, as rectangles for the page.
    FrameChanges changes;
    std::vector<int32_t> parts;
    bool soundOpen = false;
    int voices = 0;
    // Each stored file as last handed to the browser's storage.
    struct Stored {
        std::string text;
        bool known = false;
        struct stat st = {};
    } stored[StoredCount];
    // The replays as the browser's storage holds them.
    std::set<std::string> storedReplays;
};

namespace {

using State = WebPlatform::State;

class WebClock : public Clock {
public:
    explicit WebClock(State& s) : s_(s) {}
    // Whole milliseconds, rounded down: 16667 microseconds read as 16. The 32-bit result wraps to
    // 0 after about 49.7 days, so callers should compare differences, not absolute times.
    uint32_t milliseconds() override { return static_cast<uint32_t>(s_.clockUs / 1000); }
    uint64_t microseconds() override { return s_.clockUs; }

private:
    State& s_;
};

class WebWindow : public Window {
public:
    explicit WebWindow(State& s) : s_(s) {}
    bool registerClass() override { return true; }
    bool create(const char*) override { return true; }
    void setTitle(const char* title) override { web_set_title(title ? title : ""); }
    // The page decides the canvas's size; full screen is the browser's, asked by the player.
    void setWindowMode(bool, int, int) override {}
    bool openDevice() override { return true; }
    bool openFrame(int width, int height) override {
        if (width <= 0 || height <= 0) return false;
        s_.width = width;
        s_.height = height;
        s_.rgba.assign(static_cast<size_t>(width) * height, 0xFF000000u);
        s_.frameOpen = true;
        s_.changes.redrawAll();
        web_present(s_.rgba.data(), width, height, nullptr, 0);
        return true;
    }
    bool setPalette(const Colour (&entries)[256]) override {
        for (int i = 0; i < 256; ++i)
            s_.palette[i] = 0xFF000000u | static_cast<uint32_t>(entries[i].blue) << 16 |
                            static_cast<uint32_t>(entries[i].green) << 8 | entries[i].red;
        s_.paletteChanged = true;
        return true;
    }
    bool present(const Surface& frame) override {
        if (!s_.frameOpen || frame.width() != s_.width || frame.height() != s_.height) return false;
        // The page draws the 8-bit frame through the palette where it can (WebGL), whole:
        // in Chromium, uploading only the changed rows of it (one texSubImage2D per changed
        // rectangle, or one for the rows they span) made a battle's frame two to three times
        // slower than the whole frame. Else the changed parts are converted here and the
        // page puts only those.
        if (web_draws_indexed(frame.pitch(), frame.width())) {
            web_present_indexed(frame.pixels(), frame.pitch(), frame.width(), frame.height(),
                                s_.paletteChanged ? s_.palette : nullptr);
            s_.paletteChanged = false;
            return true;
        }
        const std::vector<Rect>& changed = s_.changes.compare(frame, s_.palette);
        for (const Rect& part : changed)
            convertPart(frame, part, s_.palette,
                        s_.rgba.data() + static_cast<size_t>(part.top) * s_.width + part.left,
                        s_.width);
        const bool whole = gather(changed);
        web_present(s_.rgba.data(), s_.width, s_.height, whole ? nullptr : s_.parts.data(),
                    static_cast<int>(s_.parts.size() / 4));
        return true;
    }
    void setScaleMode(ScaleMode) override {}  // the page scales with sharp pixels, aspect kept
    bool frameLost() override { return false; }
    bool restoreFrame() override { return true; }
    void closeFrame() override { s_.frameOpen = false; }
    void closeDevice() override { s_.frameOpen = false; }
    void hide() override { web_hide(); }
    void showCursor(bool show) override { web_show_cursor(show ? 1 : 0); }
    bool pollEvent(Event& event) override {
        if (s_.events.empty()) return false;
        event = s_.events.front();
        s_.events.pop_front();
        return true;
    }
    // The page never sleeps inside the game: the main loop returns to the browser between
    // frames, and events wait in the queue until then.
    void waitEvent(int64_t) override {}
    void offerFile(const std::string& path) override {
        std::ifstream in(path, std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (!in.good() && !in.eof()) return;
        web_offer_file(path.substr(path.rfind('/') + 1).c_str(),
                       reinterpret_cast<const uint8_t*>(bytes.data()),
                       static_cast<int>(bytes.size()));
    }
    void showMessage(const char* caption, const char* text) override {
        std::fprintf(stderr, "%s: %s\n", caption ? caption : "", text ? text : "");
        web_message(caption ? caption : "", text ? text : "");
    }

private:
    // The changed parts as the page takes them; true when they are the whole frame.
    bool gather(const std::vector<Rect>& changed) {
        s_.parts.clear();
        for (const Rect& r : changed)
            s_.parts.insert(s_.parts.end(), {r.left, r.top, r.width(), r.height()});
        return s_.changes.wasWhole();
    }

    State& s_;
};

class WebSound : public SoundDevice {
public:
    explicit WebSound(State& s) : s_(s) {}
    bool open() override {
        s_.soundOpen = web_sound_open() != 0;
        return s_.soundOpen;
    }
    void close() override {
        if (s_.soundOpen) web_sound_close();
        s_.soundOpen = false;
        // Numbering starts again at 0 after a reopen, so voice numbers from before the close must
        // not be kept.
        s_.voices = 0;
    }
    int createVoice(int, const uint8_t* samples, size_t count) override {
        // The upper limit is below the largest int, so the cast of count further down keeps its
        // value.
        if (!s_.soundOpen || !samples || count == 0 || count > 0x7FFFFFF) return -1;
        const int voice = s_.voices++;
        web_create_voice(voice, samples, static_cast<int>(count));
        return voice;
    }
    void destroyVoice(int voice) override {
        if (valid(voice)) web_destroy_voice(voice);
    }
    bool play(int voice) override {
        if (!valid(voice)) return false;
        web_play_voice(voice);  // cuts the voice if it still sounds
        return true;
    }
    void stop(int voice) override {
        if (valid(voice)) web_stop_voice(voice);
    }
    void setVolume(int percent) override { web_effects_volume(percent); }

private:
    // With three voices created, 0 to 2 pass; the -1 of a failed createVoice does not, nor does
    // any number while the device is closed.
    bool valid(int voice) const { return s_.soundOpen && voice >= 0 && voice < s_.voices; }
    State& s_;
};

// The tunes were rendered from the MIDI files when the page was built; the game still
// opens the MIDI file, whose own length ends each pass, as on the desktop.
class WebSequencer : public Sequencer {
public:
    bool open(const std::string& path) override {
        open_ = false;
        std::string bytes;
        if (!readFile(path, bytes)) return false;
        const uint32_t lengthMs =
            midiLengthMs(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
        open_ = web_tune_open(fileNameOf(path).c_str(), static_cast<int>(lengthMs)) != 0;
        return open_;
    }
    bool play(bool fromStart) override {
        if (open_) web_tune_play(fromStart ? 1 : 0);
        return open_;
    }
    bool stop() override {
        if (open_) web_tune_stop();
        return open_;
    }
    bool closeAll() override {
        web_tune_close();
        open_ = false;
        return true;
    }
    void setVolume(int percent) override { web_music_volume(percent); }
    // The tunes were rendered when the page was built: nothing more is needed to play them.
    bool hasInstruments() override { return true; }

private:
    bool open_ = false;
};

}  // namespace

struct WebPlatform::Devices {
    explicit Devices(State& s) : clock(s), window(s), sound(s) {}
    WebClock clock;
    WebWindow window;
    WebSound sound;
    WebSequencer sequencer;
};

WebPlatform::WebPlatform()
    : state_(std::make_unique<State>()), devices_(std::make_unique<Devices>(*state_)) {
    setRegistryDirectory(DataFolder);
    // The page's events come to this platform: the page is handed it.
    web_platform_made(this);
}

WebPlatform::~WebPlatform() { web_platform_made(nullptr); }

Clock& WebPlatform::clock() { return devices_->clock; }
Window& WebPlatform::window() { return devices_->window; }
SoundDevice& WebPlatform::sound() { return devices_->sound; }
Sequencer& WebPlatform::sequencer() { return devices_->sequencer; }

bool WebPlatform::openInput() {
    state_->inputOpen = true;
    web_input_open(1);  // pads already connected come as PadAdded
    return true;
}

void WebPlatform::closeInput() {
    state_->inputOpen = false;
    web_input_open(0);
}

bool WebPlatform::acquireSingleInstance() { return web_single_instance() != 0; }

// No real clock is read: the caller decides how much time passes, and both WebClock readings stand
// still between calls.
void WebPlatform::advanceClock(uint64_t microseconds) { state_->clockUs += microseconds; }

void WebPlatform::postEvent(const Event& event) { state_->events.push_back(event); }

bool WebPlatform::eventsWaiting() const { return !state_->events.empty(); }
void WebPlatform::setLive(bool live) { web_set_live(live ? 1 : 0); }
void WebPlatform::pollPads() { web_poll_pads(); }

void WebPlatform::restoreStoredFiles() {
    mkdir(DataFolder, 0700);
    mkdir(ReplayFolder, 0700);
    state_->storedReplays.clear();
    for (const std::string& name : storedReplayNames()) {
        int size = 0;
        uint8_t* bytes = web_load_bytes((ReplayPrefix + name).c_str(), &size);
        if (!bytes) continue;
        std::ofstream out(std::string(ReplayFolder) + "/" + name,
                          std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes), size);
        std::free(bytes);
        state_->storedReplays.insert(name);
    }
    for (int i = 0; i < StoredCount; ++i) {
        State::Stored& stored = state_->stored[i];
        const std::string path = std::string(DataFolder) + "/" + StoredNames[i];
        char* text = web_load_file(StoredNames[i]);
        if (text) {
            std::ofstream out(path, std::ios::binary | std::ios::trunc);
            out << text;
            stored.text = text;
            std::free(text);
        }
        stored.known = stat(path.c_str(), &stored.st) == 0;
    }
}

std::string WebPlatform::keptFileLocation(const std::string& path) {
    std::string text;
    if (!readFile(path, text)) return path;
    // The memory file system starts empty at every load: the names taken are the storage's.
    for (int n = 0; n < 1000; ++n) {
        const std::string name =
            std::string(RegistryName) + ".bak" + (n ? "." + std::to_string(n) : std::string());
        char* old = web_load_file(name.c_str());
        const bool taken = old != nullptr, same = taken && text == old;
        std::free(old);
        if (taken && !same) continue;
        if (!same) web_store_file(name.c_str(), text.c_str());
        char* key = web_storage_key(name.c_str());
        const std::string where = std::string(key) + " in this browser's storage for the site";
        std::free(key);
        return where;
    }
    return path;
}

void WebPlatform::storeChangedFiles() {
    storeReplays();
    for (int i = 0; i < StoredCount; ++i) {
        State::Stored& stored = state_->stored[i];
        const std::string path = std::string(DataFolder) + "/" + StoredNames[i];
        struct stat now;
        if (stat(path.c_str(), &now) != 0) continue;
        // A save writes a new file and renames it into place: a new node every time.
        if (stored.known && now.st_ino == stored.st.st_ino && now.st_size == stored.st.st_size &&
            now.st_mtime == stored.st.st_mtime)
            continue;
        stored.st = now;
        stored.known = true;
        std::string text;
        if (!readFile(path, text) || text == stored.text) continue;
        stored.text = text;
        web_store_file(StoredNames[i], text.c_str());
    }
}

void WebPlatform::storeReplays() {
    // A replay is written once and never changed: only new names and removed ones matter.
    std::set<std::string> now;
    if (DIR* d = opendir(ReplayFolder)) {
        while (dirent* e = readdir(d)) {
            const std::string name = e->d_name;
            if (name.size() > 7 && name.compare(name.size() - 7, 7, ".replay") == 0)
                now.insert(name);
        }
        closedir(d);
    }
    for (const std::string& name : now) {
        if (state_->storedReplays.count(name)) continue;
        std::string bytes;
        if (!readFile(std::string(ReplayFolder) + "/" + name, bytes)) continue;
        // A full storage keeps the replay for this visit only; the next one is tried again.
        if (web_store_bytes((ReplayPrefix + name).c_str(),
                            reinterpret_cast<const uint8_t*>(bytes.data()),
                            static_cast<int>(bytes.size())))
            state_->storedReplays.insert(name);
    }
    for (auto it = state_->storedReplays.begin(); it != state_->storedReplays.end();) {
        if (now.count(*it)) {
            ++it;
            continue;
        }
        web_remove_stored((ReplayPrefix + *it).c_str());
        it = state_->storedReplays.erase(it);
    }
}

std::string WebPlatform::settingsPath() { return std::string(DataFolder) + "/daubrix.conf"; }

}  // namespace platform

// The page's events. kind is a platform::EventKind.
// platform is the one the page was handed (web_platform_made).
extern "C" EMSCRIPTEN_KEEPALIVE void daubrix_web_event(void* platform, int kind, int key,
                                                       int repeat, int system, int typed, int pad,
                                                       int control, int value) {
    platform::WebPlatform* p = static_cast<platform::WebPlatform*>(platform);
    if (!p) return;
    platform::Event e;
    e.kind = static_cast<platform::EventKind>(kind);
    e.key = key;
    e.repeat = repeat != 0;
    e.system = system != 0;
    e.typed = static_cast<char>(typed);
    e.pad = pad;
    e.control = control;
    e.value = value;
    p->postEvent(e);
}
