/*
 * Builds JSON objects by joining strings, with text values passed through jsonQuote. One function
 * reads the running game for a frame's object; the other puts the exit code, the frame count and
 * the ranking rows into the closing one. Neither adds a line end, which is left to the caller.
 */
#include "app/trace.h"

#include "app/game_app.h"
#include "base/high_score_table.h"
#include "menus/match_settings.h"

std::string traceFrameLine(const GameApp& app, unsigned frame, const std::vector<int>& sounds,
                           const std::vector<std::string>& music) {
    std::string line = "{\"frame\":" + std::to_string(frame) +
                       ",\"scene\":" + std::to_string(app.sceneId()) +
                       ",\"paused\":" + std::to_string(app.loop().paused ? 1 : 0) +
                       ",\"tune\":" + std::to_string(app.currentTune()) + ",\"sounds\":[";
    // The comma goes before each item but the first, so an empty list comes out as [].
    for (size_t i = 0; i < sounds.size(); ++i) line += (i ? "," : "") + std::to_string(sounds[i]);
    line += "],\"music\":[";
    for (size_t i = 0; i < music.size(); ++i) line += (i ? "," : "") + jsonQuote(music[i]);
    line += "]";
    const MatchSettings& s = app.settings();
    line += ",\"settings\":{\"battle\":" + std::to_string(s.isBattleMode()) +
            ",\"single\":" + std::to_string(s.isSingleBattle()) +
            ",\"wins\":" + std::to_string(s.winsNeeded()) + ",\"kinds\":[";
    for (int i = 0; i < 4; ++i) line += (i ? "," : "") + std::to_string(s.playerKind(i));
    line += "]}";
    // The scene's fields are joined on as they are, so they must bring their own leading comma;
    // without a scene the object ends after the settings.
    if (const Scene* scene = app.scene()) line += scene->traceFields();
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
