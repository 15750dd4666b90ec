#pragma once
// The lines daubrix-headless prints: one JSON object per frame, and the last line with the
// exit code and the ranking table as saved.
#include <string>
#include <vector>

#include "scene/trace_fields.h"

class GameApp;
class HighScoreTable;

std::string traceFrameLine(const GameApp& app, unsigned frame, const std::vector<int>& sounds,
                           const std::vector<std::string>& music);
std::string traceLastLine(int exitCode, unsigned frames, const HighScoreTable& ranking);
