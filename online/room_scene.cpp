/*
 * Runs the screen of an online room as a menu whose mode is worked out afresh from the lobby: no
 * lobby means a code is being typed, and the lobby's phase picks among the other modes. step()
 * takes the input for that mode, draws, and then changes the scene if the match has begun or the
 * closing has finished. A complete code goes to the app as a request to join. The host's choices
 * are kept in the app's match settings and reach the lobby only with START.
 */
#include "online/room_scene.h"

#include "base/game_string.h"
#include "gfx/bitmap_font.h"
#include "gfx/display.h"
#include "gfx/sprite.h"
#include "input/input.h"
#include "match/replay_file.h"
#include "menus/match_settings.h"
#include "menus/menu_phase.h"
#include "menus/menu_screen.h"
#include "menus/setup_scene.h"
#include "net/online_lobby.h"
#include "online/room_code_entry.h"
#include "online/screen_text.h"
#include "scene/scene_context.h"
#include "scene/trace_fields.h"

namespace {
const int ConfirmSound = sounds::Confirm;
const char Backspace = 8, LineFeed = 10;
const int PortraitY = 13;
const int HeadingY = 140;
const int WinMatchY = 164, BattleTypeY = 204;
const int FirstSeatY = 244, SeatStep = 35;
// The lines of the screens before and after a room: what it is doing, the code field, how
// to go on.
const int StatusY = 184, FieldY = 224, HintY = 264;
const int MessageY = 388;
const int StartY = 410, BackY = 444;
const int SeatTextChars = 26;

// Seats 0 to 3 come out at 244, 279, 314 and 349, above START at 410.
int seatY(int seat) { return FirstSeatY + SeatStep * seat; }
}  // namespace

RoomScene::RoomScene(SceneContext* owner) : app(owner) {
    background = std::make_unique<Sprite>(bitmaps::PaperTexture);
    leftArrow = std::make_unique<Sprite>(bitmaps::MenuArrowRight);
    rightArrow = std::make_unique<Sprite>(bitmaps::MenuArrowLeft);
    portraits = std::make_unique<Sprite>(bitmaps::Portraits);
    cross = std::make_unique<Sprite>(bitmaps::RedCross);
    winMatchLabel = std::make_unique<Sprite>(bitmaps::WordWinMatch);
    battleTypeLabel = std::make_unique<Sprite>(bitmaps::WordBattleType);
    winsDigit = std::make_unique<Sprite>(bitmaps::BigDigits);
    battleTypeWord = std::make_unique<Sprite>(bitmaps::BattleTypeWords);
    for (auto& label : playerLabels) label = std::make_unique<Sprite>(bitmaps::PlayerLabels);
    brushIcons = std::make_unique<Sprite>(bitmaps::BrushIcons);
    startEntry = std::make_unique<Sprite>(bitmaps::WordStart);
    backEntry = std::make_unique<Sprite>(bitmaps::WordBack);
    font = std::make_unique<BitmapFont>();
    app->selectMusic(1);
    background->setTransparent(0);
    portraits->setTransparent(0);
    leftArrow->setFrameDelay(8);
    rightArrow->setFrameDelay(8);
    net::OnlineLobby* lobby = app->onlineLobby();
    // A host whose room is already there begins on START. One still waiting for the hub begins on
    // BACK, and stepRoom() moves its arrows later.
    hostSeated_ = lobby && lobby->isHost() && lobby->phase() == net::OnlineLobby::Phase::InRoom;
    cursor_ = hostSeated_ ? RowStart : RowBack;
    if (!lobby) {
        // The code is typed: P is a letter of it, not a pause.
        app->input().flushTypedChars();
        // Turned on again when a code is accepted, or at the latest by the destructor.
        app->setHotkeysEnabled(false);
    }
    phase_ = MenuFadingIn;
}

// However the screen is left, the next scene must find the hotkeys working, so they are turned on
// here even if they were never turned off.
RoomScene::~RoomScene() { app->setHotkeysEnabled(true); }

// Playing and Stalled fall under Room too, so a screen shown during a match still lists the seats.
// Every mode but Typing implies that there is a lobby, and the code that uses the lobby without a
// check relies on this.
RoomScene::Mode RoomScene::mode() const {
    const net::OnlineLobby* lobby = app->onlineLobby();
    if (!lobby) return Mode::Typing;
    switch (lobby->phase()) {
        case net::OnlineLobby::Phase::Connecting: return Mode::Connecting;
        case net::OnlineLobby::Phase::Ended:
        case net::OnlineLobby::Phase::Failed: return Mode::Over;
        default: return Mode::Room;
    }
}

void RoomScene::step() {
    net::OnlineLobby* lobby = app->onlineLobby();
    // Taken before the input is handled. stepTyping() may go online, so the lobby pointer is not
    // used after the switch below; the helpers ask the app for it again.
    const bool playing = lobby && (lobby->phase() == net::OnlineLobby::Phase::Playing ||
                                   lobby->phase() == net::OnlineLobby::Phase::Stalled);
    // The match begins while this screen shows the room (or the hub): a screen come back
    // to from a match still on does not start another.
    if (lobby && !playing) sawRoom_ = true;
    // Coming back during a match finds the lobby Playing from the first step, so sawRoom_ stays
    // false and the screen remains. Had an earlier step seen InRoom, the change to Playing would
    // start the match scene.
    const bool started = playing && sawRoom_;
    if (phase_ == MenuActive) {
        leftArrow->animate();
        rightArrow->animate();
        app->input().pollInput();
        switch (mode()) {
            case Mode::Typing: stepTyping(); break;
            case Mode::Room: stepRoom(); break;
            default:
                // While connecting, or once the room is over, BACK is the only row, so Confirm and
                // Back do the same.
                cursor_ = RowBack;
                if (app->input().isConfirmPressed() || app->input().isBackPressed()) {
                    app->playSound(ConfirmSound);
                    close();
                }
                break;
        }
    }
    draw();
    frameCounter += 1;
    // The host started the match: every seat goes to it at once.
    if (started && phase_ != MenuFadingOut) {
        // Returning here skips the menu phase for this step, so leave() cannot take the game
        // offline just as its match begins. If the player is already closing the screen, the
        // closing wins instead and the match scene is not entered.
        app->setSceneId(SceneMatchStart);
        return;
    }
    // close() only begins the closing; the room is left here, once the phase has run out.
    if (advanceMenuPhase(phase_, phaseCounter_)) leave();
}

// Works through the characters typed since the last step in their order, so "A", Backspace, "B"
// arriving in one step leaves just "B". Characters that belong to no code, a dash included, are
// passed over.
void RoomScene::stepTyping() {
    GameString typed;
    app->input().readTypedChars(typed);
    const char* c = typed.text();
    for (unsigned i = 0; i < typed.length(); ++i) {
        if (c[i] == Backspace) {
            if (!typed_.empty()) typed_.pop_back();
            problem_.clear();
        } else if (c[i] == LineFeed) {
            std::string code, why;
            if (!readRoomCode(typed_, code, why)) {
                // A shorter wording than the one in `why`, made only of capitals, digits and
                // spaces, because draw() shows it without passing it through screenText().
                problem_ =
                    "A ROOM CODE HAS " + std::to_string(RoomCodeLength) + " LETTERS OR DIGITS";
                // The typed characters stay, so the player can add to them or correct them.
                continue;
            }
            app->playSound(ConfirmSound);
            // The screen may live on while the game connects, so this cannot wait for the
            // destructor.
            app->setHotkeysEnabled(true);
            OnlineRequest request;
            request.host = false;
            request.code = code;
            app->goOnline(request);
            return;  // what follows Return this frame is not the code's
        } else if (const char k = roomCodeChar(c[i])) {
            // A ninth character is dropped, which keeps typed_ within what roomCodeField() can
            // show. It still clears the problem.
            if (static_cast<int>(typed_.size()) < RoomCodeLength) typed_ += k;
            problem_.clear();
        }
    }
    if (app->input().isBackPressed()) {
        app->playSound(ConfirmSound);
        close();
    }
}

// Guests can only go back. The host moves over the rows and changes its settings, and Confirm acts
// on the row under the cursor.
void RoomScene::stepRoom() {
    net::OnlineLobby* lobby = app->onlineLobby();
    // A host counts as one only while the lobby is InRoom. Once the match is on, its settings can
    // no longer be changed here and it gets BACK alone, like a guest.
    const bool host = lobby->isHost() && lobby->phase() == net::OnlineLobby::Phase::InRoom;
    if (!host) {
        cursor_ = RowBack;
        if (app->input().isConfirmPressed() || app->input().isBackPressed()) {
            app->playSound(ConfirmSound);
            close();
        }
        return;
    }
    MatchSettings& settings = app->settings();
    // The host's arrows go to START once the room is there.
    if (!hostSeated_) {
        // Done once only: putting the cursor on START at each step would undo the player's own
        // moves.
        hostSeated_ = true;
        cursor_ = RowStart;
    }
    cursor_ = moveMenuCursor(app, cursor_, RowBack);
    if (app->input().isConfirmPressed()) {
        app->playSound(ConfirmSound);
        leftArrow->setFrame(0);
        rightArrow->setFrame(0);
        if (cursor_ == RowWinMatch) {
            settings.cycleWinsNeeded();
        } else if (cursor_ == RowBattleType) {
            settings.toggleBattleType();
        } else if (cursor_ >= RowPlayer1 && cursor_ <= RowPlayer4) {
            // A seat nobody has taken: the computer plays it, or nobody does.
            const int j = cursor_ - RowPlayer1;
            if (lobby->seats()[static_cast<size_t>(j)].kind == net::SeatKind::Empty) {
                // Cycles past HUMAN, since only a player who joins makes a seat human. From
                // DISABLED it stops at COMPUTER; from COMPUTER, or from HUMAN left by an earlier
                // setup, it stops at DISABLED. Counting HUMAN as COMPUTER makes the first press
                // visible, as both show as "OPEN".
                const int was = settings.playerKind(j) == DISABLED ? DISABLED : COMPUTER;
                while (settings.playerKind(j) == was || settings.playerKind(j) == HUMAN)
                    settings.cyclePlayerKind(j);
            }
        } else if (cursor_ == RowStart) {
            // The lobby may take some steps to begin the match, so a second Confirm must not ask
            // again. The flag also makes status() say "STARTING".
            if (!startAsked_) {
                ReplaySettings s;
                s.battleMode = 1;  // online matches are battles
                s.singleBattle = settings.isSingleBattle() ? 1 : 0;
                s.winsNeeded = static_cast<uint8_t>(settings.winsNeeded());
                const auto seats = lobby->seats();
                for (int i = 0; i < 4; ++i) {
                    const net::SeatKind kind = seats[static_cast<size_t>(i)].kind;
                    // Seats taken by players are HUMAN wherever they sit. An empty seat goes to
                    // the computer unless it was switched off: Local, Online, Empty and Empty with
                    // the last one DISABLED give HUMAN, HUMAN, COMPUTER, DISABLED.
                    s.kinds[i] = kind == net::SeatKind::Local || kind == net::SeatKind::Online
                                     ? HUMAN
                                 : kind == net::SeatKind::Computer ? COMPUTER
                                 : seatTakesPart(i)                ? COMPUTER
                                                                   : DISABLED;
                }
                lobby->startMatch(s);
                startAsked_ = true;
            }
        } else {
            close();
        }
    } else if (app->input().isBackPressed()) {
        app->playSound(ConfirmSound);
        // The arrows are still drawn while the screen closes, so they are put beside BACK, the row
        // that was in effect chosen.
        cursor_ = RowBack;
        close();
    }
}

void RoomScene::close() { startMenuClosing(*leftArrow, *rightArrow, phase_, phaseCounter_); }

void RoomScene::leave() {
    // BACK leaves the room (or the code being typed) for the setup screen of this game.
    app->goOffline();
    app->setSceneId(SceneSetupStart);
}

// A taken seat counts whatever the settings say; the settings decide only for an empty one. The
// seat's text, the cross over its portrait and the kinds sent at START all rest on this, so they
// agree.
bool RoomScene::seatTakesPart(int seat) const {
    const net::OnlineLobby* lobby = app->onlineLobby();
    if (!lobby) return false;
    if (lobby->seats()[static_cast<size_t>(seat)].kind != net::SeatKind::Empty) return true;
    return app->settings().playerKind(seat) != DISABLED;
}

std::string RoomScene::heading() const {
    const net::OnlineLobby* lobby = app->onlineLobby();
    if (!lobby) return "JOIN A ROOM";
    const std::string code = lobby->roomCode();
    return code.empty() ? std::string("ONLINE ROOM") : "ROOM " + code;
}

// An empty result means there is nothing to say, as for a host who has not yet pressed START;
// lines() and draw() then leave the line out.
std::string RoomScene::status() const {
    const net::OnlineLobby* lobby = app->onlineLobby();
    if (!lobby) return "TYPE THE ROOM CODE";
    switch (lobby->phase()) {
        case net::OnlineLobby::Phase::Connecting:
            return lobby->isHost() ? "ASKING THE HUB FOR A ROOM" : "REACHING THE HUB";
        case net::OnlineLobby::Phase::InRoom:
            if (!lobby->isHost()) return "WAITING FOR THE HOST TO START";
            return startAsked_ ? "STARTING" : "";
        case net::OnlineLobby::Phase::Playing:
        case net::OnlineLobby::Phase::Stalled: return "THE MATCH IS ON";
        case net::OnlineLobby::Phase::Ended: return "THE MATCH IS OVER";
        case net::OnlineLobby::Phase::Failed: return "NO ROOM";
        default: return "";
    }
}

// Needs a lobby, so it is called only in Room mode.
std::string RoomScene::seatLine(int seat) const {
    const net::SeatView view = app->onlineLobby()->seats()[static_cast<size_t>(seat)];
    std::string line;
    switch (view.kind) {
        case net::SeatKind::Local: line = "LOCAL"; break;
        case net::SeatKind::Online: line = "ONLINE"; break;
        case net::SeatKind::Computer: line = "COMPUTER"; break;
        default: line = seatTakesPart(seat) ? "OPEN" : "NOBODY"; break;
    }
    if (!view.name.empty()) line += " " + view.name;
    line = screenText(line);
    // Cut first and trimmed after, so a cut that lands just behind a blank leaves none at the end.
    // "ONLINE " takes 7 of the 26 places, which leaves 19 for the name.
    if (line.size() > SeatTextChars) line.resize(SeatTextChars);
    while (!line.empty() && line.back() == ' ') line.pop_back();
    return line;
}

// draw() picks lines out by their place: the heading is always 0, and while typing the field is 2
// and the hint 3. A new line before these has to be matched there. In the other modes empty lines
// are left out, so only the heading has a fixed place.
std::vector<std::string> RoomScene::lines() const {
    std::vector<std::string> out = {heading()};
    const net::OnlineLobby* lobby = app->onlineLobby();
    const Mode m = mode();
    if (m == Mode::Typing) {
        out.push_back(status());
        out.push_back(roomCodeField(typed_));
        out.push_back("RETURN JOINS - ESCAPE GOES BACK");
        if (!problem_.empty()) out.push_back(problem_);
        return out;
    }
    const std::string s = status();
    if (!s.empty()) out.push_back(s);
    if (m == Mode::Room)
        for (int j = 0; j < 4; ++j) out.push_back(seatLine(j));
    const std::string message = screenText(lobby->message());
    if (!message.empty()) out.push_back(message);
    return out;
}

const Sprite& RoomScene::valueSprite(int row) const {
    return setupRowSprite(row, *winsDigit, *battleTypeWord, *startEntry, *backEntry, playerLabels);
}

void RoomScene::draw() {
    Surface* back = app->display().getBackBuffer();
    drawScrollingPaper(*background, frameCounter, back);
    font->setTarget(back);
    const net::OnlineLobby* lobby = app->onlineLobby();
    const Mode m = mode();
    const bool host = lobby && lobby->isHost() && m == Mode::Room;

    for (int j = 0; j < 4; ++j) {
        // The four portraits stand at x 41, 187, 333 and 479.
        const int x = 41 + 146 * j;
        portraits->setFrame(j);
        portraits->setPosition(x, PortraitY);
        portraits->draw(back);
        // In a room, a brush that will not be on the canvas.
        if (m == Mode::Room && !seatTakesPart(j)) {
            cross->centreAt(portraits->getCentreX(), portraits->getCentreY());
            cross->draw(back);
        }
    }
    const std::vector<std::string> text = lines();
    drawCentredText(*font, HeadingY, text[0]);

    if (m == Mode::Room) {
        if (host) {
            drawMatchSettingRows(*winsDigit, *winMatchLabel, *battleTypeLabel, *battleTypeWord,
                                 app->settings(), WinMatchY, BattleTypeY, back);
        }
        // The host's status ("STARTING") stands where the message does, when there is none.
        const std::string s = status();
        // A guest's status has its own line, at a height where the host has the setting rows.
        if (!host && !s.empty()) drawCentredText(*font, StatusY, s);
        for (int j = 0; j < 4; ++j) {
            const int y = seatY(j);
            brushIcons->setFrame(j);
            brushIcons->setPosition(121, y - 4);
            brushIcons->draw(back);
            playerLabels[j]->setFrame(j);
            // Each part is placed from the one before it, icon, label, then text, so a wider
            // bitmap moves the rest along.
            playerLabels[j]->setPosition(brushIcons->getX() + brushIcons->getWidth() + 20, y);
            playerLabels[j]->draw(back);
            font->drawText(playerLabels[j]->getX() + playerLabels[j]->getWidth() + 28, y + 8,
                           seatLine(j).c_str());
        }
        if (host) {
            startEntry->setPosition(279, StartY);
            startEntry->draw(back);
        }
    } else {
        drawCentredText(*font, StatusY, status());
        if (m == Mode::Typing) {
            // Places 2 and 3 exist because lines() adds them unconditionally while typing.
            drawCentredText(*font, FieldY, text[2]);
            drawCentredText(*font, HintY, text[3]);
        }
    }
    // The last line: why the code was refused, or the room's own message.
    std::string last = m == Mode::Typing ? problem_ : screenText(lobby->message());
    // The room's message goes first. Without one, the host sees "STARTING" here after pressing
    // START.
    if (last.empty() && host) last = status();
    if (!last.empty()) drawCentredText(*font, MessageY, last);
    backEntry->setPosition(284, BackY);
    backEntry->draw(back);

    // Left out while the screen fades in, when step() takes no input either.
    if (phase_ == MenuActive || phase_ == MenuFadingOut) {
        const Sprite& s = valueSprite(cursor_);
        drawMenuArrows(*leftArrow, *rightArrow, s, back);
    }
    // Drawn last, so that the wipe lies over the whole screen.
    drawMenuWipe(phase_, phaseCounter_, back);
}

// Gives JSON members without outer braces; the "room" object is opened here and closed in the last
// line.
std::string RoomScene::traceFields() const {
    // Indexed by Mode, so the names must keep the order of that enum.
    static const char* const modes[] = {"typing", "connecting", "room", "over"};
    const net::OnlineLobby* lobby = app->onlineLobby();
    std::string fields = menuTraceFields(phase_, phaseCounter_, cursor_) +
                         ",\"room\":{\"mode\":\"" + modes[static_cast<int>(mode())] +
                         "\",\"typed\":" + jsonQuote(typed_);
    // What a script joining from another game needs: the code, and who sits where.
    if (lobby) {
        fields += ",\"code\":" + jsonQuote(lobby->roomCode()) + ",\"seats\":[";
        const auto seats = lobby->seats();
        // Seats are written as the numbers of net::SeatKind, so reordering that enum changes what
        // scripts read.
        for (size_t j = 0; j < seats.size(); ++j)
            fields += (j ? "," : "") + std::to_string(static_cast<int>(seats[j].kind));
        fields += "]";
    }
    return fields + "}";
}
