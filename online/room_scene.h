#pragma once
// The setup screen of an online room. Before there is a room it takes the code of the room
// to join, typed; then it shows the room's code, who sits at each of the four brushes (a
// player at this game, one at another game, the computer, or nobody yet) and, to the host,
// the match's settings and START; the others wait for the host. BACK leaves the room.
#include <memory>
#include <string>
#include <vector>

#include "scene/scene.h"

class SceneContext;
class BitmapFont;
class Sprite;

class RoomScene : public Scene {
public:
    explicit RoomScene(SceneContext* app);
    ~RoomScene() override;
    void step() override;
    void draw() override;
    std::string traceFields() const override;

    int phase() const { return phase_; }
    // The selected row (SetupRow); BACK for all but the host in a room.
    int cursor() const { return cursor_; }
    // The code typed so far, without its dash.
    const std::string& typed() const { return typed_; }
    // Every line of text the screen shows now, top to bottom: what the tests read and
    // draw() draws.
    std::vector<std::string> lines() const;

private:
    enum class Mode { Typing, Connecting, Room, Over };
    Mode mode() const;
    void stepTyping();
    void stepRoom();
    void close();
    void leave();
    std::string heading() const;
    std::string status() const;
    std::string seatLine(int seat) const;
    bool seatTakesPart(int seat) const;
    const Sprite& valueSprite(int row) const;

    SceneContext* app;
    std::unique_ptr<Sprite> background;
    std::unique_ptr<Sprite> leftArrow;
    std::unique_ptr<Sprite> rightArrow;
    std::unique_ptr<Sprite> portraits;
    std::unique_ptr<Sprite> cross;
    std::unique_ptr<Sprite> winMatchLabel;
    std::unique_ptr<Sprite> battleTypeLabel;
    std::unique_ptr<Sprite> winsDigit;
    std::unique_ptr<Sprite> battleTypeWord;
    std::unique_ptr<Sprite> playerLabels[4];
    std::unique_ptr<Sprite> brushIcons;
    std::unique_ptr<Sprite> startEntry;
    std::unique_ptr<Sprite> backEntry;
    std::unique_ptr<BitmapFont> font;
    std::string typed_;
    std::string problem_;  // why the typed code was refused
    bool startAsked_ = false;
    bool sawRoom_ = false;     // the room was seen before its match began
    bool hostSeated_ = false;  // the host's arrows were put on START
    int cursor_;
    unsigned frameCounter = 0;
    unsigned phaseCounter_ = 0;
    int phase_ = 0;
};
