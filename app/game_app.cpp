/*
 * Runs the game as a machine of numbered scenes, in one object that also looks after the ranking
 * table, sound, music and the online room. Writing a start number into sceneId_ asks for a scene;
 * step() then finds it in the table, wipes the screen, replaces the old scene and moves the number
 * on by one, and later steps run that scene's frames. With a room open, step() first serves the
 * lobby and may change the number itself, for the hub's match, a failure or the setup screen. An
 * online match's scene is lent to online_, which must be told before the scene or the room goes.
 */
#include "app/game_app.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "match/replay_desk.h"
#include "match/replay_store.h"
#include "assets/resource_names.h"
#include "audio/music_player.h"
#include "audio/sound_bank.h"
#include "base/high_score_table.h"
#include "base/registry_key.h"
#include "gfx/wipes.h"
#include "match/match_scene.h"
#include "match/ranking_scene.h"
#include "match/results_scene.h"
#include "menus/logo_scene.h"
#include "menus/match_settings.h"
#include "menus/options_scene.h"
#include "menus/setup_scene.h"
#include "menus/title_scene.h"
#include "app/online_play.h"
#include "match/local_input.h"
#include "net/client_session.h"
#include "net/online_lobby.h"
#include "online/room_scene.h"
#include "online/screen_text.h"
#include "platform/file_store.h"
#include "platform/registry_file.h"
#include "base/printable_text.h"

#ifndef DAUBRIX_VERSION
#define DAUBRIX_VERSION "unknown"
#endif
#ifndef DAUBRIX_SCRAMBLE_KEY
#define DAUBRIX_SCRAMBLE_KEY "KQ7V2M9XR4T1W8Z3P6L0N5B2C7D4H"
#endif

const char* const RankingKeyPath = "Software\\Kovrin\\Daubrix";
const char* const MessageCaption = "Kovrin Message";

namespace {
// Loaded at start-up in this order, which fixes their slots.
const int GameSounds[] = {
    sounds::LogoJingle,
    sounds::CursorTick,
    sounds::Confirm,
    sounds::CountdownOne,
    sounds::CountdownTwo,
    sounds::CountdownThree,
    sounds::CountdownGo,
    sounds::VoicePinkWins,
    sounds::VoiceBlueWins,
    sounds::VoiceOrangeWins,
    sounds::VoiceGreenWins,
    sounds::VoicePinkBlueSideWins,
    sounds::VoiceOrangeGreenSideWins,
    sounds::ResultsHit,
    sounds::ItemAppears,
    sounds::ResultsFanfare,
    sounds::PanelSlides,
    sounds::TrophyFanfare,
    sounds::Bump,
    sounds::Spray,
    sounds::CoverageReveal,
    sounds::ItemPickedUp,
};

// Every scene, by the number that starts it: the one place that knows them all.
using SceneMaker = std::unique_ptr<Scene> (*)(SceneContext* context);
template <typename T>
std::unique_ptr<Scene> make(SceneContext* context) {
    return std::make_unique<T>(context);
}
// step() searches this by startId. A scene left out could not be started: its number would match
// no row and, being a start number, would not pass the test for running scenes either.
const struct {
    int startId;
    SceneMaker make;
} Scenes[] = {
    {SceneLogoStart, make<LogoScene>},       {SceneTitleStart, make<TitleScene>},
    {SceneOptionsStart, make<OptionsScene>}, {SceneSetupStart, make<SetupScene>},
    {SceneMatchStart, make<MatchScene>},     {SceneResultsStart, make<ResultsScene>},
    {SceneRankingStart, make<RankingScene>}, {SceneRoomStart, make<RoomScene>},
};

// A room that failed before it began, saying why.
class RefusedLobby : public net::OnlineLobby {
public:
    explicit RefusedLobby(std::string why) : why_(std::move(why)) {}
    // A fixed Failed phase with why_ as the message lets callers treat a refusal like any room
    // that failed; the actions below do nothing, as there is no link behind them.
    Phase phase() const override { return Phase::Failed; }
    std::string roomCode() const override { return ""; }
    bool isHost() const override { return false; }
    std::array<net::SeatView, 4> seats() const override { return {}; }
    void startMatch(const ReplaySettings&) override {}
    std::string message() const override { return why_; }
    void service(uint32_t) override {}
    void leave() override {}

private:
    std::string why_;
};

// Where the room's message stands over a running match: below the scoreboard, above the
// middle of the canvas.
const int MatchMessageY = 120;
}  // namespace

std::unique_ptr<net::OnlineLobby> refusedLobby(const std::string& why) {
    return std::make_unique<RefusedLobby>(why);
}

// The table gets its default rows and its key before load(), which comes last. The sound bank is
// not made here: it waits for initSound(), after setAudio() has had its say.
GameApp::GameApp(platform::Platform& platform) : platform_(platform) {
    online_ = std::make_unique<OnlinePlay>();
    replays_ = std::make_unique<ReplayDesk>();
    replays_->setFolder(replayFolder());
    replays_->setGameVersion(DAUBRIX_VERSION);
    settings_ = std::make_unique<MatchSettings>();
    winner_ = -1;
    highScores_ = std::make_unique<HighScoreTable>(10);
    highScores_->fillDefaults(GameString("KOVRIN"), 500, 50);
    highScores_->setKey(GameString(DAUBRIX_SCRAMBLE_KEY));
    highScores_->load(GameString(RankingKeyPath));
}

GameApp::~GameApp() {
    // Saving comes first, while the table, the replay desk and the window are still there.
    if (!saveRanking()) {
        const std::string text = "The ranking table could not be saved: " + rankingSaveFailure_;
        platform_.window().showMessage(MessageCaption, text.c_str());
    }
    // The scene goes before what it can reach through its SceneContext: settings, sounds, scores
    // and replays.
    destroyScenes();
    goOffline();
    settings_.reset();
    soundBank_.reset();
    highScores_.reset();
    replays_.reset();
}

void GameApp::step() {
    // Watching, the game shows the replay's match and how it ended, then ends.
    if (replays_->watching() && sceneId_ >= SceneLogoStart && sceneId_ <= SceneRankingStart &&
        sceneId_ % 2 == 1) {
        // A watched run may start the match once, then the results and the ranking. Another start,
        // or a second match, becomes a quit.
        if (sceneId_ != SceneMatchStart && sceneId_ != SceneResultsStart &&
            sceneId_ != SceneRankingStart)
            sceneId_ = SceneQuit;
        else if (sceneId_ == SceneMatchStart && replays_->watchedMatchStarted())
            sceneId_ = SceneQuit;
        if (sceneId_ == SceneMatchStart) replays_->setWatchedMatchStarted();
    }
    // Null without a room and also for a lobby of another kind, such as a refused one, so the uses
    // below test it.
    net::ClientSession* client = dynamic_cast<net::ClientSession*>(lobby_.get());
    if (lobby_) {
        serviceLobby();
        // The hub started the room's match: every seat makes it, with the host's settings.
        if (client && client->matchWaiting() && !onlineStarting_) {
            // The settings go in before the match scene is made. onlineStarting_ tells the table
            // loop below that this match belongs to the hub.
            applyReplaySettings(*settings_, client->matchStart().settings);
            sceneId_ = SceneMatchStart;
            onlineStarting_ = true;
        }
        // After the match's scene, this game's last inputs still go to the hub.
        if (client && client->session() && !online_->running()) client->keepSending();
        const net::OnlineLobby::Phase phase = lobby_->phase();
        // A room that failed or a match stopped for everyone: its screen says why.
        if (sceneId_ == SceneMatch &&
            (phase == net::OnlineLobby::Phase::Failed ||
             (phase == net::OnlineLobby::Phase::Ended && !lobby_->message().empty())))
            sceneId_ = SceneRoomStart;
        // Online, the setup screen is the room's.
        if (sceneId_ == SceneSetupStart) sceneId_ = SceneRoomStart;
    }
    for (const auto& entry : Scenes) {
        if (entry.startId != sceneId_) continue;
        // The wipe comes while the old scene still exists; the new one is made only after the old
        // is destroyed, which keeps one scene alive at a time.
        bandWipe(display_.getBackBuffer(), 100);
        destroyScenes();
        scene_ = entry.make(this);
        // Start number plus one is the running number, so the next step() runs the first frame.
        // The sum is taken after the constructor has run: a scene must not ask for another one
        // from there.
        sceneId_ += 1;
        if (onlineStarting_ && entry.startId == SceneMatchStart) {
            onlineStarting_ = false;
            MatchScene* match = sceneAs<MatchScene>();
            // If online_ cannot take the match, it drops its hold on the scene before the client
            // leaves. The lobby stays, so the next step() still reads its phase and message.
            if (client && match && !online_->begin(*client, *match, *this)) {
                online_->sceneGone();
                client->leave();
            }
        }
        return;
    }
    // A running scene's number is one past its start's; quitting runs none.
    if (scene_ && ((sceneId_ >= SceneLogo && sceneId_ <= SceneRanking) || sceneId_ == SceneRoom) &&
        sceneId_ % 2 == 0) {
        // Set only while online_ drives the match; then online_ gets the local input, and
        // scene_->step() is not called from here.
        MatchScene* match = online_->running() ? sceneAs<MatchScene>() : nullptr;
        if (client && match && sceneId_ == SceneMatch)
            online_->frame(*client, *match, *this, readLocalInput(*match, config_, input_));
        else
            scene_->step();
        // sceneId_ is tested again because the frame just run may have asked for another scene.
        // Drawing after the frame puts the message on top.
        if (lobby_ && sceneId_ == SceneMatch) {
            if (!messagePlate_) messagePlate_ = std::make_unique<MessagePlate>();
            messagePlate_->draw(display_.getBackBuffer(), MatchMessageY, lobby_->message());
        }
    }
}

bool GameApp::playingOnline() const {
    // The number must be that of the running match: as soon as the scene asks for the next one,
    // this is false even while online_ still counts as running.
    return lobby_ && online_->running() && sceneId_ == SceneMatch;
}

int32_t GameApp::frameLengthMs() {
    net::ClientSession* client = dynamic_cast<net::ClientSession*>(lobby_.get());
    if (!client || !playingOnline()) return LoopState::NormalFrameMs;
    net::RollbackSession* session = client->session();
    if (!session) return LoopState::NormalFrameMs;
    return static_cast<int32_t>(session->nextFrameMs(client->roundTripMs()));
}

void GameApp::askOnlinePause() { online_->askPause(); }

void GameApp::serviceLobby() {
    if (lobby_) lobby_->service(platform_.clock().milliseconds());
}

void GameApp::goOnline(const OnlineRequest& request) {
    // The old room is left first, so two are never open. From here on lobby_ does not stay null: a
    // missing maker or an empty result becomes a refused room whose message can be shown.
    goOffline();
    OnlineRequest asked = request;
    if (asked.hub.empty()) asked.hub = defaultHub_;
    if (!lobbyMaker_) {
        lobby_ = refusedLobby("this game was built without online play");
        return;
    }
    lobby_ = lobbyMaker_(asked);
    if (!lobby_) lobby_ = refusedLobby("no room was made for this request");
}

void GameApp::goOffline() {
    if (!lobby_) return;
    // online_ lets go of the match before the client it was given is destroyed, and leave() has to
    // come while the lobby still exists.
    onlineStarting_ = false;
    online_->sceneGone();
    lobby_->leave();
    lobby_.reset();
}

bool GameApp::saveRanking() {
    // Watching a replay changes nothing of the table, on disk either.
    if (replays_ && replays_->watching()) return true;
    const HighScoreTable::SaveResult result = highScores_->save(GameString(RankingKeyPath));
    const std::string file = platform::registryFilePath();
    if (result.changedOnDisk && !result.keptAside.empty()) {
        // mergedRows picks the wording: 1 gives one new row, 0 none good enough, 3 took its 3 new
        // rows. The built string is a temporary that lasts until fprintf returns, so its c_str()
        // must not be stored.
        std::fprintf(stderr,
                     "daubrix: %s was changed by another program since the game read it; the game "
                     "kept it as %s and %s before saving its table\n",
                     printableText(file).c_str(),
                     printableText(platform_.keptFileLocation(result.keptAside)).c_str(),
                     result.mergedRows == 1   ? "took its one new row into its own"
                     : result.mergedRows == 0 ? "found no new row in it good enough for its own"
                                              : ("took its " + std::to_string(result.mergedRows) +
                                                 " new rows into its own")
                                                    .c_str());
    } else if (!result.keptAside.empty()) {
        std::fprintf(stderr, "daubrix: %s %s; the game kept it as %s before saving its table\n",
                     printableText(file).c_str(),
                     result.otherForm ? "is not in the form the game writes"
                                      : "did not read as a whole ranking table",
                     printableText(platform_.keptFileLocation(result.keptAside)).c_str());
    }
    if (result.saved) {
        rankingSaveFailure_.clear();
        return true;
    }
    std::string where = "no data folder";
    // A failure that carries no error number is reported as EIO, since strerror(0) would describe
    // success.
    rankingSaveFailure_ = std::strerror(result.error ? result.error : EIO);
    if (!file.empty())
        platform::explainSaveFailure(file, result.error ? result.error : EIO, rankingSaveFailure_,
                                     where);
    rankingSaveFailure_ = printableText(rankingSaveFailure_);
    std::fprintf(stderr, "daubrix: The ranking table could not be saved: %s (%s)\n",
                 rankingSaveFailure_.c_str(), printableText(where).c_str());
    std::fflush(stderr);
    return false;
}

void GameApp::keepRankingEntry() {
    // Has to run before destroyScenes() and before the last save: later there is no scene to ask,
    // or the entry misses the file.
    if (scene_) scene_->gameEnding();
}

void GameApp::destroyScenes() {
    // online_ was handed the match scene, so it is told before the scene is deleted.
    if (online_) online_->sceneGone();
    scene_.reset();
}

void GameApp::initSound() {
    // Without sound the device is never opened: the bank plays nothing.
    platform::SoundDevice& device = platform_.sound();
    soundBank_ = std::make_unique<SoundBank>(soundEnabled_ ? &device : nullptr);
    if (!soundEnabled_) return;
    // soundEnabled_ stays true here, so selectMusic() still tries the sequencer.
    if (!soundBank_->hasDevice()) {
        // Said once; the game goes on as with sound, silently (the tunes are not at fault).
        std::string why = device.failure();
        tellOnce("no sound device could be opened" +
                 (why.empty() ? std::string() : " (" + why + ")") + "; playing on without sound");
        return;
    }
    applyVolumes();
    for (int id : GameSounds) soundBank_->load(id, 1);
}

void GameApp::applyVolumes() {
    if (!soundEnabled_) return;
    platform_.sound().setVolume(config_.effectsVolume);
    platform_.sequencer().setVolume(config_.musicVolume);
}

void GameApp::applyScreen() {
    platform_.window().setScaleMode(config_.scale);
    platform_.window().setFullScreen(config_.fullscreen);
}

void GameApp::playSound(int soundId) {
    if (soundBank_) soundBank_->play(soundId);
}

void GameApp::stopSounds() {
    if (soundBank_) soundBank_->stopAll();
}

void GameApp::tellOnce(const std::string& what) {
    // The whole text is the key: the same tune missing twice is said once, two different tunes are
    // both named.
    if (!told_.insert(what).second) return;
    std::fprintf(stderr, "daubrix: %s\n", what.c_str());
    std::fflush(stderr);
}

void GameApp::selectMusic(int tune) {
    // Asking for the tune already playing does not restart it. Otherwise stopMusic() sets
    // currentTune_ to 0 and it stays 0 on each early return, so a later request for the same tune
    // tries again, and pause, resume and replay leave the sequencer alone.
    if (tune == currentTune_) return;
    stopMusic();
    if (!soundEnabled_ || !musicEnabled_) return;
    const char* name = tuneFileName(tune);
    if (!name) return;
    GameString path = tunePath(name);
    if (path.length() == 0) {
        tellOnce(
            std::string("the tune ") + name +
            " is missing (looked beside the program and in ../share/daubrix/ next to it); playing on without it");
        return;
    }
    platform::Sequencer& sequencer = platform_.sequencer();
    std::string note = sequencer.instrumentsNote();
    if (!note.empty()) tellOnce(note);
    // Without a soundfont a tune would load and play silence; it is not even opened.
    if (!sequencer.hasInstruments()) {
        tellOnce(
            "no General MIDI soundfont found, so there is no music: install one (such as the package "
            "timgm6mb-soundfont) or set SDL_SOUNDFONTS to a .sf2 file");
        return;
    }
    if (MusicPlayer::openAndPlay(sequencer, path))
        currentTune_ = tune;
    else
        tellOnce(std::string("cannot play the tune ") + path.text() + "; playing on without it");
}

void GameApp::stopMusic() {
    currentTune_ = 0;
    MusicPlayer::closeAll(platform_.sequencer());
}

void GameApp::pauseMusic() {
    if (currentTune_ != 0) MusicPlayer::pause(platform_.sequencer());
    // Paused, the game mixes nothing at all.
    if (soundBank_) soundBank_->setPaused(true);
}

void GameApp::resumeMusic() {
    if (soundBank_) soundBank_->setPaused(false);
    if (currentTune_ != 0) MusicPlayer::resume(platform_.sequencer());
}

void GameApp::replayMusic() {
    if (currentTune_ != 0) MusicPlayer::restart(platform_.sequencer());
}
