#include "match/results_scene.h"

// Placeholder until the scene lands: it shows nothing and never leaves.
ResultsScene::ResultsScene(GameApp* app) : app(app) {}
ResultsScene::~ResultsScene() = default;
void ResultsScene::step() {}
