#pragma once
// Pieces of the headless trace's JSON that scenes write for themselves.
#include <string>

// The text as a JSON string, quotes included; bytes outside printable ASCII as \u00XX.
std::string jsonQuote(const std::string& text);
// ,"menu":{"phase":P,"counter":C,"cursor":N}
std::string menuTraceFields(int phase, unsigned counter, int cursor);
