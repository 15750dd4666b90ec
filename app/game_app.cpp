#include "app/game_app.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "assets/resource_names.h"
#include "audio/music_player.h"
#include "audio/sound_bank.h"
#include "base/high_score_table.h"
#include "base/registry_key.h"
#include "gfx/display.h"
#include "gfx/wipes.h"
#include "match/match_scene.h"
#include "match/ranking_scene.h"
#include "match/results_scene.h"
#include "menus/logo_scene.h"
#include "menus/match_settings.h"
#include "menus/options_scene.h"
#include "menus/setup_scene.h"
#include "menus/title_scene.h"
#include "platform/file_store.h"
#include "platform/registry_file.h"
#include "base/printable_text.h"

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
}  // namespace

GameApp::GameApp(platform::Platform& platform) : platform_(platform) {
    settings = std::make_unique<MatchSettings>();
    winner = -1;
    highScores = std::make_unique<HighScoreTable>(10);
    highScores->fillDefaults(GameString("KOVRIN"), 500, 50);
    highScores->setKey(GameString(DAUBRIX_SCRAMBLE_KEY));
    highScores->load(GameString(RankingKeyPath));
}

GameApp::~GameApp() {
    if (!saveRanking()) {
        const std::string text = "The ranking table could not be saved: " + rankingSaveFailure_;
        platform_.window().showMessage(MessageCaption, text.c_str());
    }
    destroyScenes();
    settings.reset();
    soundBank.reset();
    highScores.reset();
}

void GameApp::step() {
    switch (sceneId) {
        case SceneLogoStart:
        case SceneTitleStart:
        case SceneOptionsStart:
        case SceneSetupStart:
        case SceneMatchStart:
        case SceneResultsStart:
        case SceneRankingStart: {
            bandWipe(getBackBuffer(), 100);
            destroyScenes();
            switch (sceneId) {
                case SceneLogoStart: logoScene = std::make_unique<LogoScene>(this); break;
                case SceneTitleStart: titleScene = std::make_unique<TitleScene>(this); break;
                case SceneOptionsStart: optionsScene = std::make_unique<OptionsScene>(this); break;
                case SceneSetupStart: setupScene = std::make_unique<SetupScene>(this); break;
                case SceneMatchStart: matchScene = std::make_unique<MatchScene>(this); break;
                case SceneResultsStart: resultsScene = std::make_unique<ResultsScene>(this); break;
                default: rankingScene = std::make_unique<RankingScene>(this); break;
            }
            sceneId += 1;
            break;
        }
        case SceneLogo: logoScene->step(); break;
        case SceneTitle: titleScene->step(); break;
        case SceneOptions: optionsScene->step(); break;
        case SceneSetup: setupScene->step(); break;
        case SceneMatch: matchScene->step(); break;
        case SceneResults: resultsScene->step(); break;
        case SceneRanking: rankingScene->step(); break;
        default: break;
    }
}

bool GameApp::saveRanking() {
    const HighScoreTable::SaveResult result = highScores->save(GameString(RankingKeyPath));
    const std::string file = platform::registryFilePath();
    if (result.changedOnDisk && !result.keptAside.empty()) {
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
    if (matchScene) matchScene->recordTypedEntry();
}

void GameApp::destroyScenes() {
    logoScene.reset();
    matchScene.reset();
    titleScene.reset();
    setupScene.reset();
    resultsScene.reset();
    rankingScene.reset();
    optionsScene.reset();
}

int GameApp::liveScenes() const {
    return (logoScene != nullptr) + (matchScene != nullptr) + (titleScene != nullptr) +
           (setupScene != nullptr) + (resultsScene != nullptr) + (rankingScene != nullptr) +
           (optionsScene != nullptr);
}

void GameApp::initSound() {
    // Without sound the device is never opened: the bank plays nothing.
    platform::SoundDevice& device = platform_.sound();
    soundBank = std::make_unique<SoundBank>(soundEnabled ? &device : nullptr);
    if (!soundEnabled) return;
    if (!soundBank->hasDevice()) {
        // Said once; the game goes on as with sound, silently (the tunes are not at fault).
        std::string why = device.failure();
        tellOnce("no sound device could be opened" +
                 (why.empty() ? std::string() : " (" + why + ")") + "; playing on without sound");
        return;
    }
    applyVolumes();
    for (int id : GameSounds) soundBank->load(id, 1);
}

void GameApp::applyVolumes() {
    if (!soundEnabled) return;
    platform_.sound().setVolume(config.effectsVolume);
    platform_.sequencer().setVolume(config.musicVolume);
}

void GameApp::applyScreen() {
    platform_.window().setScaleMode(config.scale);
    platform_.window().setFullScreen(config.fullscreen);
}

void GameApp::playSound(int soundId) {
    if (soundBank) soundBank->play(soundId);
}

void GameApp::stopSounds() {
    if (soundBank) soundBank->stopAll();
}

void GameApp::tellOnce(const std::string& what) {
    if (!told_.insert(what).second) return;
    std::fprintf(stderr, "daubrix: %s\n", what.c_str());
    std::fflush(stderr);
}

void GameApp::selectMusic(int tune) {
    if (tune == currentTune) return;
    stopMusic();
    if (!soundEnabled || !musicEnabled) return;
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
        currentTune = tune;
    else
        tellOnce(std::string("cannot play the tune ") + path.text() + "; playing on without it");
}

void GameApp::stopMusic() {
    currentTune = 0;
    MusicPlayer::closeAll(platform_.sequencer());
}

void GameApp::pauseMusic() {
    if (currentTune != 0) MusicPlayer::pause(platform_.sequencer());
    // Paused, the game mixes nothing at all.
    if (soundBank) soundBank->setPaused(true);
}

void GameApp::resumeMusic() {
    if (soundBank) soundBank->setPaused(false);
    if (currentTune != 0) MusicPlayer::resume(platform_.sequencer());
}

void GameApp::replayMusic() {
    if (currentTune != 0) MusicPlayer::restart(platform_.sequencer());
}
