#pragma once
// What a scene may reach of the game around it: where its sounds and music go, the match
// settings, the ranking table and saving it, the settings it reads and changes, the next
// scene, the hot keys, the display it draws into, the input it reads, the replays and the
// online room. GameApp gives it; scenes and the objects they own keep a pointer to it, never
// to GameApp itself.
#include <string>

class Display;
class HighScoreTable;
class Input;
class MatchSettings;
class RandomSource;
class ReplayDesk;
class SettingsStore;
struct GameConfig;
namespace net {
class OnlineLobby;
}

// What a player asks for to play online: a room of their own on the hub, or the room whose
// code they were given.
struct OnlineRequest {
    bool host = true;
    std::string code;    // the room to join, "ABCD-EFGH"; empty when hosting
    std::string hub;     // the hub's address; empty: the game's own default
    bool watch = false;  // only watch the room `code` (no seat)
};

class SceneContext {
public:
    virtual ~SceneContext() = default;

    virtual void playSound(int soundId) = 0;
    virtual void stopSounds() = 0;
    virtual void selectMusic(int tune) = 0;
    virtual void stopMusic() = 0;

    virtual MatchSettings& settings() = 0;
    // The painter (or the side's first painter) that won the last battle, -1 none.
    virtual int winner() const = 0;
    virtual void setWinner(int painter) = 0;

    virtual HighScoreTable& highScores() = 0;
    // Saves the ranking table now; false (said on standard error) when that failed.
    virtual bool saveRanking() = 0;

    // What the player set; the options screen changes it and puts it in force at once.
    virtual GameConfig& config() = 0;
    // Where the options screen writes what it changes; null: nowhere.
    virtual SettingsStore* settingsStore() = 0;
    virtual void applyVolumes() = 0;
    virtual void applyScreen() = 0;

    // The scene to start (an odd SceneId) or SceneQuit; takes effect at the next frame.
    virtual void setSceneId(int sceneId) = 0;
    // Off while the player types (a name, a key for a row): P and a pad's Start then do
    // not pause.
    virtual void setHotkeysEnabled(bool on) = 0;

    // The display whose back buffer the scene draws into.
    virtual Display& display() = 0;
    // The keyboard and pads as this frame reads them.
    virtual Input& input() = 0;
    // The game's own random numbers: a match starts from a copy of them and hands its copy
    // back when it ends.
    virtual RandomSource& randomSource() = 0;
    // Every match recorded, and the replay being watched: a match hands it each frame it
    // runs, and a watched match takes its inputs from it.
    virtual ReplayDesk& replays() = 0;

    // The online room this game is in (reaching it, seated, playing, or why there is none),
    // null when the game plays offline.
    virtual net::OnlineLobby* onlineLobby() = 0;
    // Leaves any room and asks the hub for the one `request` names: onlineLobby() then
    // shows how that goes.
    virtual void goOnline(const OnlineRequest& request) = 0;
    // Leaves the room (the others see this game's seats go to the computer); offline again.
    virtual void goOffline() = 0;
};
