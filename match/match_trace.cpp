// What the headless trace reports of a match.
#include "match/magic_item.h"
#include "match/match_scene.h"
#include "match/name_entry.h"
#include "match/painter.h"
#include "match/scoreboard.h"
#include "match/status_bar.h"
#include "scene/trace_fields.h"

namespace {

// Builds one "name":value member. The comma leads, so the first member of an object passes first
// as true: field("x", 5) gives ,"x":5 while field("x", 5, true) gives "x":5. The name is not
// escaped.
std::string field(const char* name, long long value, bool first = false) {
    return std::string(first ? "\"" : ",\"") + name + "\":" + std::to_string(value);
}

}  // namespace

// The result is a fragment, not a whole object: it opens with a comma, so the caller has to append
// it after at least one member of an object that it closes itself.
std::string MatchScene::traceFields() const {
    std::string s =
        ",\"match\":{" + field("phase", phase(), true) + field("counter", phaseCounter());
    const StatusBar& bar = statusBar();
    s += field("round", roundNumber()) + field("timeLeft", bar.timeLeft()) +
         field("itemsSpawned", bar.itemsSpawned());
    const MagicItem& shown = magicItem();
    s += ",\"item\":{" + field("type", shown.type(), true) + field("x", shown.getX()) +
         field("y", shown.getY()) + "}";
    s += ",\"painters\":[";
    for (int i = 0; i < 4; ++i) {
        const Painter& p = painter(i);
        s += std::string(i ? ",{" : "{") + field("kind", p.kind(), true) + field("x", p.getX()) +
             field("y", p.getY()) + field("heading", p.getHeading()) +
             field("condition", p.condition()) + field("lift", p.lift()) +
             field("coverage", p.coverage()) + field("wins", p.wins()) + "}";
    }
    const Scoreboard& tally = scoreboard();
    s += "],\"tally\":{" + field("phase", tally.phase(), true) +
         field("winner", tally.roundWinner()) + "}";
    // The name is text, so it goes through jsonQuote; field takes only numbers.
    s += ",\"name\":" + jsonQuote(nameEntry().text().text());
    return s + "}";
}
