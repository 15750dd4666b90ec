#include "match/match_scene.h"

// Placeholder until the scene lands: it shows nothing and never leaves.
MatchScene::MatchScene(GameApp* app) : app(app) {}
MatchScene::~MatchScene() = default;
void MatchScene::step() {}
