#include "match/ranking_scene.h"

// Placeholder until the scene lands: it shows nothing and never leaves.
RankingScene::RankingScene(GameApp* app) : app(app) {}
RankingScene::~RankingScene() = default;
void RankingScene::step() {}
