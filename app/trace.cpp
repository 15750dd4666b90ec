#include "app/trace.h"

#include <cstdio>

#include "app/game_app.h"
#include "base/high_score_table.h"
#include "match/magic_item.h"
#include "match/match_scene.h"
#include "match/name_entry.h"
#include "match/painter.h"
#include "match/ranking_scene.h"
#include "match/results_scene.h"
#include "match/scoreboard.h"
#include "match/status_bar.h"
#include "config/game_config.h"
#include "menus/match_settings.h"
#include "menus/options_scene.h"
#include "menus/setup_scene.h"
#include "menus/title_scene.h"

namespace {

template <typename Scene>
std::string menuFields(const Scene& scene) {
    return ",\"menu\":{\"phase\":" + std::to_string(scene.phase()) +
           ",\"counter\":" + std::to_string(scene.phaseCounter()) +
           ",\"cursor\":" + std::to_string(scene.cursor()) + "}";
}

std::string field(const char* name, long long value, bool first = false) {
    return std::string(first ? "\"" : ",\"") + name + "\":" + std::to_string(value);
}

std::string matchFields(const MatchScene& scene) {
    std::string s = ",\"match\":{" + field("phase", scene.phase(), true) +
                    field("counter", scene.phaseCounter());
    const StatusBar& bar = scene.statusBar();
    s += field("round", scene.roundNumber()) + field("timeLeft", bar.timeLeft()) +
         field("itemsSpawned", bar.itemsSpawned());
    const MagicItem& item = scene.magicItem();
    s += ",\"item\":{" + field("type", item.type(), true) + field("x", item.getX()) +
         field("y", item.getY()) + "}";
    s += ",\"painters\":[";
    for (int i = 0; i < 4; ++i) {
        const Painter& p = scene.painter(i);
        s += std::string(i ? ",{" : "{") + field("kind", p.kind(), true) + field("x", p.getX()) +
             field("y", p.getY()) + field("heading", p.getHeading()) +
             field("condition", p.condition()) + field("lift", p.lift()) +
             field("coverage", p.coverage()) + field("wins", p.wins()) + "}";
    }
    const Scoreboard& tally = scene.scoreboard();
    s += "],\"tally\":{" + field("phase", tally.phase(), true) +
         field("winner", tally.roundWinner()) + "}";
    s += ",\"name\":" + jsonQuote(scene.nameEntry().text().text());
    return s + "}";
}

}  // namespace

std::string jsonQuote(const std::string& text) {
    std::string out = "\"";
    for (unsigned char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20 || c >= 0x7F) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", c);
            out += buf;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

// The options screen: whether a key row waits, its line, and the settings it shows.
std::string optionsFields(const OptionsScene& scene, const GameConfig& c) {
    std::string s = ",\"options\":{\"listening\":" + std::to_string(scene.listening() ? 1 : 0) +
                    ",\"message\":" + jsonQuote(scene.message()) + ",\"keys\":[";
    for (int j = 0; j < 4; ++j)
        s += (j ? "," : "") + jsonQuote(keyListText(c.keys[j].left)) + "," +
             jsonQuote(keyListText(c.keys[j].right));
    const int scale = c.scale == platform::ScaleMode::Integer   ? 1
                      : c.scale == platform::ScaleMode::Nearest ? 2
                                                                : 0;
    s += "],\"music\":" + std::to_string(c.musicVolume) +
         ",\"effects\":" + std::to_string(c.effectsVolume) +
         ",\"fullscreen\":" + std::to_string(c.fullscreen ? 1 : 0) +
         ",\"scale\":" + std::to_string(scale) +
         ",\"colourBlind\":" + std::to_string(c.colourBlindPalette ? 1 : 0) +
         ",\"logo\":" + std::to_string(c.showLogo ? 1 : 0) + "}";
    return s;
}

std::string traceFrameLine(const GameApp& app, unsigned frame, const std::vector<int>& sounds,
                           const std::vector<std::string>& music) {
    std::string line = "{\"frame\":" + std::to_string(frame) +
                       ",\"scene\":" + std::to_string(app.sceneId) +
                       ",\"paused\":" + std::to_string(app.paused ? 1 : 0) +
                       ",\"tune\":" + std::to_string(app.currentTune) + ",\"sounds\":[";
    for (size_t i = 0; i < sounds.size(); ++i) line += (i ? "," : "") + std::to_string(sounds[i]);
    line += "],\"music\":[";
    for (size_t i = 0; i < music.size(); ++i) line += (i ? "," : "") + jsonQuote(music[i]);
    line += "]";
    if (app.settings) {
        const MatchSettings& s = *app.settings;
        line += ",\"settings\":{\"battle\":" + std::to_string(s.isBattleMode()) +
                ",\"single\":" + std::to_string(s.isSingleBattle()) +
                ",\"wins\":" + std::to_string(s.winsNeeded()) + ",\"kinds\":[";
        for (int i = 0; i < 4; ++i) line += (i ? "," : "") + std::to_string(s.playerKind(i));
        line += "]}";
    }
    if (app.titleScene) line += menuFields(*app.titleScene);
    if (app.setupScene) line += menuFields(*app.setupScene);
    if (app.optionsScene)
        line += menuFields(*app.optionsScene) + optionsFields(*app.optionsScene, app.config);
    if (app.resultsScene) line += menuFields(*app.resultsScene);
    if (app.rankingScene) line += menuFields(*app.rankingScene);
    if (app.matchScene) line += matchFields(*app.matchScene);
    return line + "}";
}

std::string traceLastLine(int exitCode, unsigned frames, const HighScoreTable& ranking) {
    std::string line = "{\"exit\":" + std::to_string(exitCode) +
                       ",\"frames\":" + std::to_string(frames) + ",\"ranking\":[";
    for (unsigned i = 0; i < ranking.count(); ++i) {
        const HighScoreEntry& row = ranking.at(i);
        line += std::string(i ? "," : "") + "{\"name\":" + jsonQuote(row.name().text()) +
                ",\"score\":" + std::to_string(row.score()) + "}";
    }
    return line + "]}";
}
