#pragma once
// What the frame loop runs: one scene at a time, each a screen of the game (the logo, the
// title menu, the options, the setup, a match, the results, the ranking table, the online
// room). GameApp holds the current one and starts the next when a scene asks for it by its
// number.
#include <string>

// The odd number starts a scene, the even one after it runs it.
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
    // The setup screen of an online room: its code typed, its seats, its start. (17 and 18
    // start and run nothing.)
    SceneRoomStart = 19,
    SceneRoom = 20,
};

class Scene {
public:
    virtual ~Scene() = default;
    // One frame: reads the input it needs, moves what it shows and draws the whole picture
    // into the back buffer.
    virtual void step() = 0;
    // The picture of the scene as it stands, drawn into the back buffer.
    virtual void draw() = 0;
    // What the headless trace reports of the scene: JSON members, each led by a comma
    // (",\"menu\":{...}"), or nothing.
    virtual std::string traceFields() const = 0;
    // The game is ending while this scene runs: what the player was in the middle of and
    // the game keeps (a ranking name being typed) is kept now.
    virtual void gameEnding() {}
};
