#pragma once
// GameApp: the application object. Owns the match settings, the ranking table, the sound
// bank, the display and the one scene that exists at a time, keeps the frame loop's state,
// and runs the scene machine: once per frame it starts the scene that was asked for or runs
// one frame of the current one. Scenes see it only as their SceneContext.
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>

#include "app/window_title.h"
#include "config/game_config.h"
#include "gfx/display.h"
#include "input/input.h"
#include "gfx/random_source.h"
#include "platform/platform.h"
#include "scene/scene.h"
#include "scene/scene_context.h"

class MatchSettings;
class HighScoreTable;
class SoundBank;
class SettingsStore;
class FrameObserver;
class ReplayDesk;
class MessagePlate;
class OnlinePlay;

// The ranking table's place in the registry.
extern const char* const RankingKeyPath;
// The caption of the game's message boxes.
extern const char* const MessageCaption;

// A room that failed before it began, its message saying why (an address that is not one).
std::unique_ptr<net::OnlineLobby> refusedLobby(const std::string& why);

// What the frame loop keeps between its turns (app/main_loop.cpp runs it).
struct LoopState {
    platform::Window* window = nullptr;           // the game's window once it is made
    static constexpr int32_t NormalFrameMs = 40;  // 25 frames a second
    uint32_t lastFrameTime = 0;
    // How long the frame under way lasts: the normal length, or a little longer in an online
    // match while this game runs ahead of the others (GameApp::frameLengthMs).
    int32_t frameInterval = NormalFrameMs;
    uint32_t frameCount = 0;
    int paused = 0;
    int pausedByPlayer = 0;   // P (or a pad's Start) paused: coming back to the window keeps it
    int away = 0;             // the window lost the focus: paused until it comes back
    bool quitPosted = false;  // the shut-down ran: the loop ends at its next turn
    FrameObserver* observer = nullptr;  // told about every frame, not owned
    WindowTitle title;
};

class GameApp : public SceneContext {
public:
    // Loads the ranking table.
    explicit GameApp(platform::Platform& platform);
    // Saves the ranking table; when that fails, says so in a message box.
    ~GameApp() override;
    GameApp(const GameApp&) = delete;
    GameApp& operator=(const GameApp&) = delete;

    void step();
    void destroyScenes();

    // The scene machine: the number of the scene asked for or running, and the scene.
    int sceneId() const { return sceneId_; }
    void setSceneId(int sceneId) override { sceneId_ = sceneId; }
    const Scene* scene() const { return scene_.get(); }
    // The running scene when it is a T, else null.
    template <typename T>
    T* sceneAs() const {
        return dynamic_cast<T*>(scene_.get());
    }
    // How many scene objects exist now (at most one).
    int liveScenes() const { return scene_ ? 1 : 0; }

    // Saves the ranking table now (after each entry and at exit). A failure is said on
    // standard error; the next save tries again.
    bool saveRanking() override;
    // Why the last save failed, in the system's words ("No space left on device"); empty
    // when it worked.
    const std::string& rankingSaveFailure() const { return rankingSaveFailure_; }
    // The game is ending: a ranking name still being typed is recorded as it stands.
    void keepRankingEntry();

    void initSound();
    void playSound(int soundId) override;
    void stopSounds() override;

    void selectMusic(int tune) override;
    void stopMusic() override;
    void pauseMusic();
    void resumeMusic();
    void replayMusic();
    // The tune playing (1 to 3), 0 none.
    int currentTune() const { return currentTune_; }
    // Tests: the game as if the tune were playing, without the tune files at hand.
    void markTunePlaying(int tune) { currentTune_ = tune; }

    platform::Platform& platform() { return platform_; }
    LoopState& loop() { return loop_; }
    const LoopState& loop() const { return loop_; }
    Display& display() override { return display_; }
    Input& input() override { return input_; }

    MatchSettings& settings() override { return *settings_; }
    const MatchSettings& settings() const { return *settings_; }
    int winner() const override { return winner_; }
    void setWinner(int painter) override { winner_ = painter; }
    HighScoreTable& highScores() override { return *highScores_; }
    const HighScoreTable& highScores() const { return *highScores_; }
    int hotkeysEnabled() const { return hotkeysEnabled_ ? 1 : 0; }
    void setHotkeysEnabled(bool on) override { hotkeysEnabled_ = on; }
    // The game's own random numbers, seeded at start-up. A match starts from a copy of them
    // and hands its copy back when it ends.
    RandomSource& randomSource() override { return random_; }
    // Every match recorded, and the replay being watched.
    ReplayDesk& replays() override { return *replays_; }

    // What the player set: the settings file with this run's options over it. The loop
    // keeps the window's size up to date when the player resizes it.
    GameConfig& config() override { return config_; }
    const GameConfig& config() const { return config_; }
    // false: no sound effects and no music (--nosound); no music (--nomusic). Set before
    // initSound.
    void setAudio(bool sound, bool music) {
        soundEnabled_ = sound;
        musicEnabled_ = music;
    }
    SettingsStore* settingsStore() override { return settingsStore_; }
    void setSettingsStore(SettingsStore* store) { settingsStore_ = store; }

    // The volumes, the screen mode and the scaling of `config`, put in force at once.
    void applyVolumes() override;
    void applyScreen() override;

    // Online play. The room a request asks for is made by the maker the program entry
    // gives (its link to the hub over the network it has); without one, or when it makes
    // none, the room fails at once saying why. GameApp serves the room once a frame, draws
    // its message over a running match and, when the room fails or its match is stopped,
    // goes back to the room's screen, which says why.
    using LobbyMaker = std::function<std::unique_ptr<net::OnlineLobby>(const OnlineRequest&)>;
    void setLobbyMaker(LobbyMaker maker) { lobbyMaker_ = std::move(maker); }
    // The hub a request without an address of its own goes to (--hub).
    void setDefaultHub(const std::string& address) { defaultHub_ = address; }
    const std::string& defaultHub() const { return defaultHub_; }
    net::OnlineLobby* onlineLobby() override { return lobby_.get(); }
    // The room's work for now (each frame does it; the paused loop calls it too).
    void serviceLobby();
    void goOnline(const OnlineRequest& request) override;
    void goOffline() override;
    // An online match runs in this game now (its frames go through the room's session).
    bool playingOnline() const;
    // How long the next frame should last, milliseconds: the normal 40, or a tenth longer in
    // an online match while this game runs ahead of another seat's game, so that it waits
    // for them a little each frame instead of stalling for them later.
    int32_t frameLengthMs();
    // P or a pad's Start in an online match: asked of every seat with the next frame.
    void askOnlinePause();

private:
    // Says once on standard error why there is no music.
    void tellOnce(const std::string& what);

    platform::Platform& platform_;
    LoopState loop_;
    Display display_;
    Input input_;
    int sceneId_ = SceneNone;
    std::unique_ptr<Scene> scene_;
    std::unique_ptr<MatchSettings> settings_;
    int winner_ = -1;
    std::unique_ptr<HighScoreTable> highScores_;
    std::unique_ptr<SoundBank> soundBank_;
    int currentTune_ = 0;
    bool hotkeysEnabled_ = true;
    GameConfig config_;
    bool soundEnabled_ = true;
    bool musicEnabled_ = true;
    SettingsStore* settingsStore_ = nullptr;
    RandomSource random_;
    std::unique_ptr<ReplayDesk> replays_;
    std::string rankingSaveFailure_;
    std::set<std::string> told_;
    LobbyMaker lobbyMaker_;
    std::string defaultHub_;
    std::unique_ptr<net::OnlineLobby> lobby_;
    std::unique_ptr<MessagePlate> messagePlate_;
    std::unique_ptr<OnlinePlay> online_;
    bool onlineStarting_ = false;  // the match scene asked for is the hub's match
};
