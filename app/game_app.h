#pragma once
// GameApp: the application object. Owns the match settings, the ranking table, the sound
// bank and the one scene that exists at a time, keeps the frame loop's state, and runs the
// scene machine: once per frame it starts the scene that was asked for or runs one frame
// of the current one.
#include <cstdint>
#include <memory>
#include <set>
#include <string>

#include "config/game_config.h"
#include "platform/platform.h"

class MatchSettings;
class HighScoreTable;
class SoundBank;
class LogoScene;
class MatchScene;
class TitleScene;
class SetupScene;
class ResultsScene;
class RankingScene;
class OptionsScene;
class SettingsStore;
struct DisplayContext;

enum SceneId {
    SceneNone = 0,
    SceneQuit = 1,
    SceneQuitAlso = 2,
    SceneLogoStart = 3,
    SceneLogo = 4,
    SceneTitleStart = 5,
    SceneTitle = 6,
    SceneOptionsStart = 7,
    SceneOptions = 8,
    SceneSetupStart = 9,
    SceneSetup = 10,
    SceneMatchStart = 11,
    SceneMatch = 12,
    SceneResultsStart = 13,
    SceneResults = 14,
    SceneRankingStart = 15,
    SceneRanking = 16,
};

// The ranking table's place in the registry.
extern const char* const RankingKeyPath;
// The caption of the game's message boxes.
extern const char* const MessageCaption;

class GameApp {
public:
    // Loads the ranking table.
    explicit GameApp(platform::Platform& platform);
    // Saves the ranking table; when that fails, says so in a message box.
    virtual ~GameApp();
    GameApp(const GameApp&) = delete;
    GameApp& operator=(const GameApp&) = delete;

    void step();
    void destroyScenes();

    // Saves the ranking table now (after each entry and at exit). A failure is said on
    // standard error; the next save tries again.
    bool saveRanking();
    // Why the last save failed, in the system's words ("No space left on device"); empty
    // when it worked.
    const std::string& rankingSaveFailure() const { return rankingSaveFailure_; }
    // The game is ending: a ranking name still being typed is recorded as it stands.
    void keepRankingEntry();

    void initSound();
    void playSound(int soundId);
    void stopSounds();

    void selectMusic(int tune);
    void stopMusic();
    void pauseMusic();
    void resumeMusic();
    void replayMusic();

    platform::Platform& platform() { return platform_; }

    // The frame loop's state.
    platform::Window* window = nullptr;
    uint32_t lastFrameTime = 0;
    int32_t frameInterval = 40;
    uint32_t frameCount = 0;
    int paused = 0;
    int pausedByPlayer = 0;  // P (or a pad's Start) paused: coming back to the window keeps it
    int away = 0;            // the window lost the focus: paused until it comes back
    int hotkeysEnabled = 1;
    DisplayContext* directDraw = nullptr;  // the display, not owned

    int sceneId = SceneNone;
    std::unique_ptr<MatchSettings> settings;
    int winner = -1;
    std::unique_ptr<HighScoreTable> highScores;
    std::unique_ptr<LogoScene> logoScene;
    std::unique_ptr<MatchScene> matchScene;
    std::unique_ptr<TitleScene> titleScene;
    std::unique_ptr<SetupScene> setupScene;
    std::unique_ptr<ResultsScene> resultsScene;
    std::unique_ptr<RankingScene> rankingScene;
    std::unique_ptr<OptionsScene> optionsScene;
    std::unique_ptr<SoundBank> soundBank;
    int currentTune = 0;

    // What the player set: the settings file with this run's options over it. The loop
    // keeps the window's size up to date when the player resizes it.
    GameConfig config;
    bool soundEnabled = true;  // false: no sound effects and no music (--nosound)
    bool musicEnabled = true;  // false: no music (--nomusic)
    // Where the options screen writes what it changes; null: nowhere (changes last the run).
    SettingsStore* settingsStore = nullptr;

    // The volumes, the screen mode and the scaling of `config`, put in force at once.
    void applyVolumes();
    void applyScreen();

    // How many scene objects exist now (at most one).
    int liveScenes() const;

private:
    // Says once on standard error why there is no music.
    void tellOnce(const std::string& what);

    platform::Platform& platform_;
    std::string rankingSaveFailure_;
    std::set<std::string> told_;
};
